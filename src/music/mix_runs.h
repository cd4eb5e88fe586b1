// The mixer's innermost work, one run at a time: a stretch of output samples
// in which one channel reads its sample without reaching an end or a loop
// test. One scalar implementation and one per vector unit; all give the same
// bytes. The vector ones compute each volume table entry from its definition
// (volume_entry) instead of loading it.
#pragma once

#include <cstdint>

namespace zeb4::music {

struct Run {
  const uint8_t* sample = nullptr;  // the sample's first byte
  uint32_t bytes = 0;               // the sample's bytes: none at or past them is read
  const int8_t* row = nullptr;      // the volume table row of the channel's volume
  uint8_t volume = 0;               // that volume, 0..64
  uint32_t at = 0;                  // 16.8 position of the first output sample
  uint32_t step = 0;                // 8.8 advance per output sample
};

// Adds the volume entries of the bytes at positions at, at + step, ... to
// count output samples, modulo 256. The caller makes sure that the last of
// them, (at + (count - 1) * step) >> 8, lies below run.bytes.
using AddRun = void (*)(uint8_t* out, uint32_t count, const Run& run);

inline constexpr uint32_t kFractionMax = 0xff;

// The most output samples, a power of two up to `most`, whose bytes all lie
// within `window` bytes of the first one's, whatever the first fraction.
constexpr uint32_t samples_per_window(uint32_t step, uint32_t window, uint32_t most) {
  uint32_t g = most;
  while (g > 1 && kFractionMax + (g - 1) * step >= window << 8) g /= 2;
  return g;
}

// The reference: one table lookup per output sample.
void add_run_scalar(uint8_t* out, uint32_t count, const Run& run);

// The samples from `done` to `count` that do not fill a vector pass's whole
// group, through the scalar run; `at` is the position of the first of them.
inline void finish_run_scalar(uint8_t* out, uint32_t done, uint32_t count, const Run& run,
                              uint32_t at) {
  if (done == count) return;
  Run rest = run;
  rest.at = at;
  add_run_scalar(out + done, count - done, rest);
}

// The highest step whose 16 samples' bytes lie within 32 of the first's.
inline constexpr uint32_t kMaxLaneStep = [] {
  uint32_t step = 0;
  while (samples_per_window(step + 1, 32, 16) == 16) ++step;
  return step;
}();

// One channel as the block pass reads it: the bytes at positions at,
// at + step, ... of the block's samples, from `bytes`, where every byte from
// the first sample's to 31 past that of sample count - 16 may be read.
struct Lane {
  const uint8_t* bytes;
  uint32_t at;      // 16.8 position of the block's first sample
  uint32_t step;    // 8.8, up to kMaxLaneStep
  uint16_t volume;  // 0..64
};

// The highest step whose 16 samples' bytes lie within 16 of the first's: a
// narrow lane.
inline constexpr uint32_t kMaxNarrowStep = 0x100;

#if defined(__x86_64__)
// Writes `silence` plus the volume table entries of some of four lanes to
// count output samples (at least 32), modulo 256: those whose bit is set in
// `taken` (one at least); `narrow` has the bits of those with steps up to
// kMaxNarrowStep. Needs BMI2 beside AVX2.
void mix_lanes_avx2(uint8_t* out, uint32_t count, const Lane* lanes, unsigned taken,
                    unsigned narrow, uint8_t silence);
void add_run_ssse3(uint8_t* out, uint32_t count, const Run& run);
void add_run_avx2(uint8_t* out, uint32_t count, const Run& run);
void add_run_avx512(uint8_t* out, uint32_t count, const Run& run);
#endif
#if defined(__aarch64__)
void add_run_neon(uint8_t* out, uint32_t count, const Run& run);
#endif

}  // namespace zeb4::music
