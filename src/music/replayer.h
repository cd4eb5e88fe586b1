// The pattern replayer: turns the module state into playing state for the
// four channels, one tick at a time. Owns the player state and the channel
// records of the Music record; the mixer calls player_tick once per block.
//
// Facts and their sources: docs/hardware.md, "The module file".
#pragma once

#include <cstdint>

#include "music/memory_view.h"
#include "music/music_state.h"

namespace zeb4::music {

inline constexpr uint8_t kRowsPerPattern = 64;
inline constexpr uint16_t kRowBytes = 16;  // four 4-byte cells; a pattern is kPatternFileBytes
inline constexpr uint16_t kMaxBlock = kMixBufferBytes;

// Effect numbers of the pattern cell.
enum Effect : uint8_t {
  kArpeggio = 0x0,
  kPortamentoUp = 0x1,
  kPortamentoDown = 0x2,
  kTonePortamento = 0x3,
  kVibrato = 0x4,
  kTonePortamentoVolumeSlide = 0x5,
  kVibratoVolumeSlide = 0x6,
  kSampleOffset = 0x9,
  kVolumeSlide = 0xa,
  kPositionJump = 0xb,
  kSetVolume = 0xc,
  kPatternBreak = 0xd,
  kSetSpeed = 0xf,
};

// One pattern cell, decoded.
struct Cell {
  uint16_t period = 0;
  uint8_t sample = 0;
  uint8_t effect_number = 0;
  uint8_t parameter = 0;
};

Cell decode_cell(const uint8_t* bytes);

// Samples per tick for a mix rate and a divisor, held within the mixer's
// block of 1..4096 samples.
uint16_t block_length(uint32_t mix_rate, uint32_t divisor);

void reset_player(Music& music);
void player_tick(Music& music, const MemoryView& memory);

// Internal steps, visible for tests.
void start_row(Music& music, Channel& channel, const Cell& cell);
void tick_effects(Music& music, Channel& channel);

}  // namespace zeb4::music
