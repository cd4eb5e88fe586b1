// Instrument synthesis: turns a sample description of the score into 8-bit
// signed sample bytes with its loop. Every instrument is made from scratch
// (oscillators, noise, envelopes); nothing is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "score.h"

namespace zeb4::composer {

// Bytes per second of a sample played at period 428 (C-2) by the replayer.
inline constexpr double kBaseRate = 8448.0;

struct SampleData {
  std::string name;
  std::vector<int8_t> bytes;  // even length, below 65,536
  uint32_t loop_start = 0;    // bytes; even
  uint32_t loop_length = 0;   // bytes; 0 = one-shot
  uint8_t volume = 64;
};

// Refuses unknown kinds and parameters with the score's file and line.
SampleData synthesise(const Instrument& instrument, const std::string& file);

}  // namespace zeb4::composer
