// The module importer: 31- and 15-sample four-channel MOD files fitted to a
// song slot in the 31-sample "M.K." layout, and the checks the reader's
// loader relies on. Pure functions of their input.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music/module_layout.h"
#include "zeb4-tool/common/bytes.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

inline constexpr size_t kModuleHeaderBytes =
    music::kHeaderBytes;  // 31-sample layout, up to the patterns
inline constexpr size_t kPatternBytes = music::kPatternFileBytes;
inline constexpr int kMaxPatterns = 63;  // the loader reads all patterns in one 65,535-byte read
inline constexpr int kMaxSongLength = 128;
inline constexpr int kMaxVolume = 64;
inline constexpr uint32_t kMaxSampleBytes = 65'534;  // lengths are 16-bit byte counts
// The largest module the loader can take: every pattern and every sample at most.
inline constexpr size_t kLargestModuleBytes = kModuleHeaderBytes + kMaxPatterns * kPatternBytes +
                                              music::kSampleCount * size_t{kMaxSampleBytes};

struct SampleRecord {
  std::array<uint8_t, music::kSampleNameBytes> name{};
  uint32_t length = 0;  // bytes
  uint8_t finetune = 0;
  uint8_t volume = 0;
  uint32_t loop_start = 0;   // bytes
  uint32_t loop_length = 0;  // bytes
};

// A module's header as read from either layout.
struct ModuleHeader {
  bool fifteen_samples = false;
  std::array<uint8_t, music::kTitleBytes> title{};
  std::array<SampleRecord, music::kSampleCount> samples{};
  uint8_t song_length = 0;
  uint8_t restart = 0;
  std::array<uint8_t, music::kOrderCount> orders{};
  std::array<uint8_t, music::kSignatureBytes> signature{};
  int pattern_count = 0;   // highest order entry + 1, as the loader counts
  size_t data_offset = 0;  // where the patterns begin in the file
  // The size the header gives: patterns and samples behind the header.
  size_t size() const;
};

// The channel count a signature at offset 1080 gives when it is not four
// ("6CHN", "8CHN", "FLT8", "CD81", "OKTA", "TDZ8", "12CH"...), otherwise 0.
int other_channel_count(ByteView module);
// "is an N-channel module (signature ...); only four-channel modules play",
// or an empty string.
std::string other_channel_problem(ByteView module);

// Reads the header of either layout. Throws ImportError if the file is
// shorter than its header or has a signature of another channel count.
ModuleHeader read_module_header(ByteView module);

// What the loader cannot take, one sentence each (empty when it can).
std::vector<std::string> module_problems(const ModuleHeader& header);

struct ModuleImport {
  Bytes bytes;                 // exactly the slot
  std::string padding;         // how the module was made to fill its slot, for the build report
  bool converted = false;      // a 15-sample module rewritten as "M.K."
  uint32_t padding_bytes = 0;  // zero bytes added to samples
};

// The slot's bytes for a module. Shorter modules are padded inaudibly: zero
// bytes are appended to samples behind what ever plays (the end of a one-shot
// sample, the loop end of a looping one), or to an empty sample record, whose
// volume becomes 0. Throws ImportError for a damaged module, one the loader
// cannot take, or one longer than the slot (naming both sizes).
ModuleImport import_module(ByteView module, uint32_t slot_bytes);

// The title with unprintable bytes dropped, for listings.
std::string module_title(const ModuleHeader& header);

// The module row of the importer table.
ImportedItem import_module_item(const ImportSource& source);
std::vector<ExtractedPart> extract_module(ByteView module);
std::string describe_module(ByteView module);
std::vector<std::string> check_module(const control::CatalogueRow& row, ByteView module);

}  // namespace zeb4::tool
