#include "music/loader.h"

#include <algorithm>

namespace zeb4::music {

namespace {

using platform::FarPtr;
using platform::Machine;

constexpr uint8_t kReadOnly = 0;
constexpr uint8_t kFromStart = 0;
constexpr uint16_t kParagraphBytes = 16;
constexpr uint16_t kPatternParagraphs = kPatternFileBytes / kParagraphBytes;

// A read counts as failed when DOS reports a failure or delivers fewer bytes
// than asked: a module cut short is not taken as loaded.
bool read_exactly(Machine& pc, uint16_t handle, uint16_t count, FarPtr destination) {
  const auto got = pc.dos_read(handle, count, destination);
  return got && *got == count;
}

// Steps after the open; true when every part of the module is in place.
bool read_module(Machine& pc, Music& music, uint16_t handle, uint32_t offset) {
  ModuleState& module = music.module;
  uint32_t file_position = offset;
  pc.dos_seek(handle, kFromStart, static_cast<int32_t>(file_position));

  ModuleHeaderBytes bytes{};
  const auto got = pc.dos_read(handle, kHeaderBytes, bytes.data());
  if (!got || *got != kHeaderBytes) return false;
  const ModuleHeader h = read_module_header(bytes);
  file_position += h.patterns_at;
  // 15 samples: the patterns begin inside the bytes just read.
  if (h.fifteen_samples) pc.dos_seek(handle, kFromStart, static_cast<int32_t>(file_position));

  // The replayer reads no further than the 128-entry order table.
  module.song_length = std::min<uint8_t>(h.song_length, kOrderCount);
  module.restart_position = h.restart < module.song_length ? h.restart : kNoRestart;
  module.order_table = h.order_table;
  // Entries behind the song length count too.
  const uint16_t pattern_count = h.highest_pattern + 1;
  // More patterns than one read can bring in is refused, not read wrongly.
  if (pattern_count > kMaxPatterns) return false;
  const auto pattern_segment =
      pc.dos_allocate(static_cast<uint16_t>(pattern_count * kPatternParagraphs));
  if (!pattern_segment) return false;
  module.pattern_block = FarPtr{0, *pattern_segment};
  module.pattern_count = pattern_count;
  const auto pattern_bytes = static_cast<uint16_t>(pattern_count * kPatternFileBytes);
  if (!read_exactly(pc, handle, pattern_bytes, module.pattern_block)) return false;
  file_position += pattern_bytes;

  for (int k = 0; k < kSampleCount; ++k) {
    const SampleRecord& record = h.samples[size_t(k)];
    // 65,536 bytes or more do not fit the 16-bit sample length: refused.
    if (record.length_words >= kFirstTooLongWords) return false;
    module.sample_length[k] = static_cast<uint16_t>(record.length_words << 1);
    module.sample_volume[k] = record.volume;  // unchanged; the replayer bounds it
    module.loop_start[k] = static_cast<uint16_t>(record.loop_start_words << 1);
    module.loop_length[k] = static_cast<uint16_t>(record.loop_length_words << 1);
  }

  for (int k = 0; k < kSampleCount; ++k) {
    const uint16_t length = module.sample_length[k];
    if (length < kMinStoredSample) {
      // No storage; skip its bytes so that the next sample starts at its own.
      if (length != 0) {
        file_position += length;
        pc.dos_seek(handle, kFromStart, static_cast<int32_t>(file_position));
      }
      continue;
    }
    // At least one byte more than the sample holds.
    const auto segment = pc.dos_allocate(static_cast<uint16_t>(length / kParagraphBytes + 1));
    if (!segment) return false;
    module.sample_data[k] = FarPtr{0, *segment};
    if (!read_exactly(pc, handle, length, module.sample_data[k])) return false;
    file_position += length;
  }
  return true;
}

}  // namespace

void clear_module_state(ModuleState& module) {
  module = ModuleState{};
}

bool load_module(Machine& pc, Music& music, const char* file_name, uint32_t offset) {
  clear_module_state(music.module);  // storage of an earlier load is not released here
  music.module.file_offset = offset;
  const auto handle = pc.dos_open(file_name, kReadOnly);
  if (!handle) return false;
  const bool loaded = read_module(pc, music, *handle, offset);
  pc.dos_close(*handle);
  return loaded;
}

void free_module(Machine& pc, Music& music) {
  ModuleState& module = music.module;
  if (!module.pattern_block.is_null()) pc.dos_release(module.pattern_block.seg);
  for (int k = 0; k < kSampleCount; ++k) {
    if (module.sample_length[k] != 0 && !module.sample_data[k].is_null()) {
      pc.dos_release(module.sample_data[k].seg);
    }
  }
  clear_module_state(module);
}

}  // namespace zeb4::music
