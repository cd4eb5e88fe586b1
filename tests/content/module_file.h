// A reader for the generated song modules, independent of the composer and
// of the magazine's loader, so that the tests judge the files themselves.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zeb4::content_test {

struct SampleRecord {
  uint32_t length = 0, loop_start = 0, loop_length = 0;  // bytes
  uint8_t volume = 0;
  int peak = 0;  // largest magnitude of the sample's bytes
};

struct CellView {
  uint16_t period = 0;
  uint8_t sample = 0, effect = 0, param = 0;
};

struct ModuleFile {
  std::vector<uint8_t> bytes;
  uint8_t song_length = 0, restart = 0;
  std::array<uint8_t, 128> order{};
  int pattern_count = 0;
  std::array<SampleRecord, 31> samples{};
  std::string signature;

  CellView cell(int pattern, int row, int channel) const {
    const size_t at = 1084 + static_cast<size_t>(pattern) * 1024 + row * 16 + channel * 4;
    const uint8_t* b = &bytes[at];
    return {static_cast<uint16_t>((b[0] & 0x0F) << 8 | b[1]),
            static_cast<uint8_t>((b[0] & 0xF0) | b[2] >> 4), static_cast<uint8_t>(b[2] & 0x0F),
            b[3]};
  }
};

inline std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// nullopt when the file is too short for what its header says.
inline std::optional<ModuleFile> read_module(const std::string& path) {
  ModuleFile m;
  m.bytes = read_file(path);
  if (m.bytes.size() < 1084) return std::nullopt;
  const auto word = [&](size_t at) {
    return static_cast<uint32_t>(m.bytes[at] << 8 | m.bytes[at + 1]) * 2;
  };
  m.song_length = m.bytes[950];
  m.restart = m.bytes[951];
  for (int i = 0; i < 128; ++i) {
    m.order[i] = m.bytes[952 + i];
    m.pattern_count = std::max(m.pattern_count, m.order[i] + 1);
  }
  m.signature.assign(m.bytes.begin() + 1080, m.bytes.begin() + 1084);
  size_t data = 1084 + static_cast<size_t>(m.pattern_count) * 1024;
  for (int k = 0; k < 31; ++k) {
    auto& s = m.samples[k];
    const size_t record = 20 + 30 * k;
    s.length = word(record + 22);
    s.volume = m.bytes[record + 25];
    s.loop_start = word(record + 26);
    s.loop_length = word(record + 28);
    if (data + s.length > m.bytes.size()) return std::nullopt;
    for (size_t i = 0; i < s.length; ++i) {
      s.peak = std::max(s.peak, std::abs(static_cast<int>(static_cast<int8_t>(m.bytes[data + i]))));
    }
    data += s.length;
  }
  return m;
}

// One pass through the order list the way the replayer plays it: each
// pattern played (with B, D and F followed) until the song comes back to a
// position it has played, or runs off the end with no restart.
struct Pass {
  std::vector<int> patterns;         // in the order they play
  double seconds = 0;                // at a mix rate of 16000
  std::optional<int> comes_back_to;  // nullopt: holds on its last row
};

inline Pass play_pass(const ModuleFile& m) {
  constexpr int kMixRate = 16000;
  Pass pass;
  int position = 0, break_row = 0, speed = 6, samples_per_tick = kMixRate / ((103 * 125) >> 8);
  long samples = 0;
  std::set<std::pair<int, int>> seen;
  while (true) {
    if (position >= m.song_length) {
      position = m.restart;
      if (position >= m.song_length) break;
    }
    if (!seen.insert({position, break_row}).second) {
      pass.comes_back_to = position;
      break;
    }
    const int pattern = m.order[position++];
    pass.patterns.push_back(pattern);
    int row = break_row;
    break_row = 0;
    for (bool leave = false; row < 64 && !leave; ++row) {
      for (int c = 0; c < 4; ++c) {
        const CellView cell = m.cell(pattern, row, c);
        if (cell.effect == 0xF && cell.param != 0 && cell.param < 32) speed = cell.param;
        if (cell.effect == 0xF && cell.param >= 32)
          samples_per_tick = kMixRate / ((103 * cell.param) >> 8);
        if (cell.effect == 0xB) position = cell.param, leave = true;
        if (cell.effect == 0xD)
          break_row = (cell.param >> 4) * 10 + (cell.param & 15), leave = true;
      }
      samples += static_cast<long>(speed) * samples_per_tick;
    }
  }
  pass.seconds = static_cast<double>(samples) / kMixRate;
  return pass;
}

// Where the order list leads: the order position it comes back to, or
// nullopt when it runs off the end with no restart and holds on its last row.
inline std::optional<int> loop_target(const ModuleFile& m) {
  return play_pass(m).comes_back_to;
}

}  // namespace zeb4::content_test
