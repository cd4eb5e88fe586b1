// The AArch64 run: groups of 16 output samples pick their bytes out of a
// 32-byte window with one two-register table lookup, and each volume table
// entry is computed by its definition, the high byte of the signed 16-bit
// product of byte and volume (a widening multiply, then a narrowing shift).
// A window that would run past the sample's bytes is moved back to end
// with them.
#if defined(__aarch64__)

#include <arm_neon.h>

#include <algorithm>

#include "music/mix_runs.h"

namespace zeb4::music {

void add_run_neon(uint8_t* out, uint32_t count, const Run& r) {
  constexpr uint32_t kWindow = 32, kGroup = 16;
  if (r.bytes < kWindow || samples_per_window(r.step, kWindow, kGroup) < kGroup) {
    add_run_scalar(out, count, r);
    return;
  }
  static constexpr uint16_t kLanes[kGroup] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const uint16x8_t step = vdupq_n_u16(static_cast<uint16_t>(r.step));
  const uint16x8_t offsets_lo = vmulq_u16(vld1q_u16(kLanes), step);
  const uint16x8_t offsets_hi = vmulq_u16(vld1q_u16(kLanes + 8), step);
  const int8x16_t volume = vdupq_n_s8(static_cast<int8_t>(r.volume));
  const uint32_t last_window = r.bytes - kWindow;
  uint32_t at = r.at;
  uint32_t done = 0;
  for (; done + kGroup <= count; done += kGroup, at += kGroup * r.step) {
    const uint32_t first = at >> 8;
    const uint32_t start = std::min(first, last_window);
    const uint16x8_t f = vdupq_n_u16(static_cast<uint16_t>(at & kFractionMax));
    uint8x16_t index = vcombine_u8(vmovn_u16(vshrq_n_u16(vaddq_u16(offsets_lo, f), 8)),
                                   vmovn_u16(vshrq_n_u16(vaddq_u16(offsets_hi, f), 8)));
    index = vaddq_u8(index, vdupq_n_u8(static_cast<uint8_t>(first - start)));
    const uint8x16x2_t window = {{vld1q_u8(r.sample + start), vld1q_u8(r.sample + start + 16)}};
    const int8x16_t bytes = vreinterpretq_s8_u8(vqtbl2q_u8(window, index));
    const int16x8_t lo = vmull_s8(vget_low_s8(bytes), vget_low_s8(volume));
    const int16x8_t hi = vmull_high_s8(bytes, volume);
    const uint8x16_t entries =
        vreinterpretq_u8_s8(vcombine_s8(vshrn_n_s16(lo, 8), vshrn_n_s16(hi, 8)));
    vst1q_u8(out + done, vaddq_u8(vld1q_u8(out + done), entries));
  }
  finish_run_scalar(out, done, count, r, at);
}

}  // namespace zeb4::music

#endif
