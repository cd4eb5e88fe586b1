// A module state built by hand over plain buffers, for replayer and mixer
// tests that need no machine: patterns and samples live in blocks of a
// PlainMemory, each exactly as large as the loader would make it, so that a
// sanitizer build catches any read outside them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "music/memory_view.h"
#include "music/music_state.h"
#include "music/replayer.h"

namespace zeb4::music::test {

class PlainMemory final : public MemoryView {
 public:
  platform::FarPtr add(std::vector<uint8_t> block) {
    const auto seg = next_segment_++;
    blocks_[seg] = std::move(block);
    return platform::FarPtr{0, seg};
  }
  std::vector<uint8_t>& block(platform::FarPtr p) { return blocks_.at(p.seg); }
  const uint8_t* bytes(platform::FarPtr p) const override {
    return blocks_.at(p.seg).data() + p.off;
  }

 private:
  uint16_t next_segment_ = 0x1000;
  std::map<uint16_t, std::vector<uint8_t>> blocks_;
};

// The four bytes of a pattern cell.
inline std::vector<uint8_t> cell_bytes(uint16_t period, uint8_t sample, uint8_t effect,
                                       uint8_t parameter) {
  return {static_cast<uint8_t>((sample & 0xf0) | (period >> 8)),
          static_cast<uint8_t>(period & 0xff),
          static_cast<uint8_t>((sample & 0x0f) << 4 | (effect & 0x0f)), parameter};
}

struct PlainSong {
  Music music{};
  PlainMemory memory{};

  explicit PlainSong(uint16_t patterns = 4, std::vector<uint8_t> order = {0},
                     uint8_t restart = kNoRestart) {
    ModuleState& m = music.module;
    m.pattern_count = patterns;
    m.pattern_block = memory.add(std::vector<uint8_t>(size_t{patterns} * kPatternFileBytes));
    m.song_length = static_cast<uint8_t>(order.size());
    m.restart_position = restart;
    for (size_t i = 0; i < order.size(); ++i) m.order_table[i] = order[i];
    music.mix_rate = kDefaultMixRate;
    reset_player(music);
  }

  // One cell of the pattern block, by name: song.cell({.row = 1, .period = 404,
  // .effect = kTonePortamento, .parameter = 0x05}); what is left out is 0.
  struct CellAt {
    int pattern = 0, row = 0, channel = 0;
    uint16_t period = 0;
    uint8_t sample = 0;
    uint8_t effect = kArpeggio;
    uint8_t parameter = 0;
  };
  void cell(const CellAt& c) {
    auto& block = memory.block(music.module.pattern_block);
    const auto bytes = cell_bytes(c.period, c.sample, c.effect, c.parameter);
    const size_t at =
        size_t(c.pattern) * kPatternFileBytes + size_t(c.row) * kRowBytes + size_t(c.channel) * 4;
    for (size_t i = 0; i < 4; ++i) block[at + i] = bytes[i];
  }

  // Sample `number` (1..31) with storage of length / 16 + 1 paragraphs, as the
  // loader gives it.
  void sample(int number, std::vector<uint8_t> bytes, uint8_t volume = 64, uint16_t loop_start = 0,
              uint16_t loop_length = 0) {
    ModuleState& m = music.module;
    const auto k = static_cast<size_t>(number - 1);
    m.sample_length[k] = static_cast<uint16_t>(bytes.size());
    m.sample_volume[k] = volume;
    m.loop_start[k] = loop_start;
    m.loop_length[k] = loop_length;
    bytes.resize((bytes.size() / 16 + 1) * 16);
    m.sample_data[k] = memory.add(std::move(bytes));
  }

  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) player_tick(music, memory);
  }
  Channel& channel(int n) { return music.channels[static_cast<size_t>(n)]; }
  uint16_t step(int period) const { return music.tables.step[static_cast<size_t>(period)]; }
};

}  // namespace zeb4::music::test
