// The module loader: reads one four-channel module from a file through the
// machine's DOS services into DOS memory blocks, and gives them back. Owns
// the module state and the loader variables of the Music record.
#pragma once

#include <cstdint>

#include "music/music_state.h"
#include "platform/machine.h"

namespace zeb4::music {

// Module file layout.
inline constexpr uint16_t kHeaderBytes = 1084;
inline constexpr uint16_t kSampleRecordsAt = 20;
inline constexpr uint16_t kSampleRecordBytes = 30;
// Fields of a sample record; the three words are big-endian counts of 16-bit words.
inline constexpr uint16_t kRecordLengthAt = 22;
inline constexpr uint16_t kRecordVolumeAt = 25;
inline constexpr uint16_t kRecordLoopStartAt = 26;
inline constexpr uint16_t kRecordLoopLengthAt = 28;
inline constexpr uint16_t kPatternFileBytes = 1024;
// Word counts from here on are samples of 65,536 bytes or more.
inline constexpr uint32_t kFirstTooLongWords = 0x8000;
inline constexpr uint16_t kSongLengthAt = 950;  // then restart byte and order table
inline constexpr uint16_t kOrderTableAt = 952;
inline constexpr uint16_t kSignatureAt = 1080;
// The 15-sample layout keeps song length, restart byte and order table here
// and its patterns from this offset.
inline constexpr uint16_t kShortSongLengthAt = 470;
inline constexpr uint16_t kShortPatternsAt = 600;
inline constexpr uint16_t kShortTailBytes = 130;  // song length, restart byte, order table
inline constexpr uint16_t kMaxPatterns = 63;      // the pattern block is read in one read
inline constexpr uint16_t kMinStoredSample = 16;  // shorter samples get no storage

void clear_module_state(ModuleState& module);
void load_module(platform::Machine& pc, Music& music, const char* file_name);
void free_module(platform::Machine& pc, Music& music);

}  // namespace zeb4::music
