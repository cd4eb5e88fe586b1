// Step and volume tables, built from the mix rate by reset player. The step
// table turns a period into an 8.8 advance per output sample; the volume
// table turns (volume, sample byte) into the value the mixer adds. Owned by
// the Music record; only build_tables writes them.
//
// Facts and their sources: docs/hardware.md, "The module file".
#pragma once

#include <array>
#include <cstdint>

#include "music/music_state.h"

namespace zeb4::music {

// Three octaves a semitone apart, lowest pitch first. Used by the arpeggio.
inline constexpr std::array<uint16_t, 36> kPeriodTable = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Half a sine wave: 255 * sin(pi * i / 32), rounded.
inline constexpr std::array<uint8_t, 32> kVibratoTable = {
    0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212, 225, 236, 244, 250, 254,
    255, 254, 250, 244, 236, 225, 212, 197, 180, 162, 142, 120, 98,  74,  50,  25};

// Bytes per second of a sample played at period 428, times 428.
inline constexpr uint32_t kPeriodClock = 3'615'744;

void build_tables(Tables& tables, uint16_t mix_rate);

// The volume table's entry for sample byte b (as stored) at volume v: the
// high byte of the signed 16-bit product of b read as signed and v, that is
// the product / 256 rounded toward minus infinity.
constexpr int8_t volume_entry(int v, uint8_t b) {
  const int s = static_cast<int8_t>(b);
  const auto product = static_cast<uint16_t>(static_cast<int16_t>(s * v));
  return static_cast<int8_t>(product >> 8);
}

// The step for a period. A period outside 0..856 (a note above 856 straight
// from a module, or a negative one) plays at the step of the nearest end.
inline uint16_t step_for(const Tables& tables, int period) {
  if (period < 0) period = 0;
  if (period > kMaxPeriod) period = kMaxPeriod;
  return tables.step[static_cast<size_t>(period)];
}

}  // namespace zeb4::music
