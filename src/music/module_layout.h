// The four-channel module file, written down once: the 31-sample layout
// ("M.K." or "FLT4" at byte 1080) and the 15-sample layout without a
// signature, and a reader of the header that needs nothing but its bytes.
// The magazine's loader reads modules with it and the composer writes them;
// header-only and standard library only, so that tools use it as it is.
//
// Facts and their sources: docs/hardware.md, "The module file".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zeb4::music {

// The 31-sample layout: title, 31 sample records, song length, restart byte,
// 128-entry order table, signature; then the patterns and the sample bytes.
inline constexpr uint16_t kTitleBytes = 20;
inline constexpr uint16_t kSampleRecordsAt = 20;
inline constexpr uint16_t kSampleRecordBytes = 30;
// Fields of a sample record; the three words are big-endian counts of 16-bit words.
inline constexpr uint16_t kSampleNameBytes = 22;
inline constexpr uint16_t kRecordLengthAt = 22;
inline constexpr uint16_t kRecordFinetuneAt = 24;
inline constexpr uint16_t kRecordVolumeAt = 25;
inline constexpr uint16_t kRecordLoopStartAt = 26;
inline constexpr uint16_t kRecordLoopLengthAt = 28;
inline constexpr uint16_t kSongLengthAt = 950;  // then restart byte and order table
inline constexpr uint16_t kRestartAt = 951;
inline constexpr uint16_t kOrderTableAt = 952;
inline constexpr int kOrderCount = 128;  // entries of the order table
inline constexpr uint16_t kSignatureAt = 1080;
inline constexpr uint16_t kSignatureBytes = 4;
inline constexpr std::array<std::string_view, 2> kSignatures = {"M.K.", "FLT4"};
inline constexpr uint16_t kHeaderBytes = 1084;  // up to the first pattern
inline constexpr uint16_t kPatternFileBytes = 1024;
inline constexpr int kSampleCount = 31;  // records of the 31-sample layout

// The 15-sample layout keeps song length, restart byte and order table here
// and its patterns from this offset.
inline constexpr int kShortLayoutSamples = 15;
inline constexpr uint16_t kShortSongLengthAt = 470;
inline constexpr uint16_t kShortPatternsAt = 600;

// Word counts from here on are samples of 65,536 bytes or more.
inline constexpr uint32_t kFirstTooLongWords = 0x8000;

using ModuleHeaderBytes = std::array<uint8_t, kHeaderBytes>;

struct SampleRecord {
  uint16_t length_words = 0;
  uint8_t finetune = 0;
  uint8_t volume = 0;
  uint16_t loop_start_words = 0;
  uint16_t loop_length_words = 0;
};

// A header as the file gives it, in the terms of the 31-sample layout.
struct ModuleHeader {
  bool fifteen_samples = false;
  uint16_t patterns_at = kHeaderBytes;               // file offset of the first pattern
  std::array<SampleRecord, kSampleCount> samples{};  // 16..31 empty with 15 samples
  uint8_t song_length = 0;
  uint8_t restart = 0;
  std::array<uint8_t, kOrderCount> order_table{};
  // The highest entry of the whole order table, entries behind the song
  // length included: the patterns the file holds are 0 .. highest_pattern.
  uint8_t highest_pattern = 0;
};

inline uint16_t header_word(const ModuleHeaderBytes& h, size_t at) {
  return static_cast<uint16_t>(h[at] << 8 | h[at + 1]);
}

inline bool is_31_sample_layout(const ModuleHeaderBytes& h) {
  const std::string_view signature(reinterpret_cast<const char*>(&h[kSignatureAt]),
                                   kSignatureBytes);
  return std::find(kSignatures.begin(), kSignatures.end(), signature) != kSignatures.end();
}

// The first 1,084 bytes of a module file (of a 15-sample module, its 600
// header bytes and whatever follows them).
inline ModuleHeader read_module_header(const ModuleHeaderBytes& h) {
  ModuleHeader header;
  header.fifteen_samples = !is_31_sample_layout(h);
  const int samples = header.fifteen_samples ? kShortLayoutSamples : kSampleCount;
  const size_t song_at = header.fifteen_samples ? kShortSongLengthAt : kSongLengthAt;
  header.patterns_at = header.fifteen_samples ? kShortPatternsAt : kHeaderBytes;
  for (int k = 0; k < samples; ++k) {
    const size_t record = kSampleRecordsAt + size_t{kSampleRecordBytes} * size_t(k);
    SampleRecord& s = header.samples[size_t(k)];
    s.length_words = header_word(h, record + kRecordLengthAt);
    s.finetune = h[record + kRecordFinetuneAt];
    s.volume = h[record + kRecordVolumeAt];
    s.loop_start_words = header_word(h, record + kRecordLoopStartAt);
    s.loop_length_words = header_word(h, record + kRecordLoopLengthAt);
  }
  header.song_length = h[song_at];
  header.restart = h[song_at + 1];
  for (size_t i = 0; i < size_t{kOrderCount}; ++i) {
    header.order_table[i] = h[song_at + 2 + i];
    header.highest_pattern = std::max(header.highest_pattern, header.order_table[i]);
  }
  return header;
}

}  // namespace zeb4::music
