// Writes a score and its synthesised samples as a 31-sample "M.K." module,
// after checking everything the magazine's replayer relies on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "score.h"
#include "synth.h"

namespace zeb4::composer {

inline constexpr int kMostPatterns = 63;  // the loader reads all patterns in one 64 KB read

struct Module {
  std::vector<uint8_t> bytes;
  double seconds = 0;  // until the song holds, or one pass when it repeats
  bool repeats = false;
};

// Throws ScoreError with the file name when the song breaks a rule of the replayer.
Module write_module(const Score& score, const std::array<SampleData, kSampleSlots>& samples);

}  // namespace zeb4::composer
