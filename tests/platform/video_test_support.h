// Helpers for the video tests: reading cells back out of rendered frames.
#pragma once

#include <array>
#include <cstdint>

#include "platform/frame.h"
#include "platform/vga_render.h"

namespace zeb4::platform::video_test {

inline constexpr int kCellDots = 9;

inline uint32_t dac_rgb(const uint8_t* dac, int index) {
  return uint32_t(dac_to_8bit(dac[index * 3])) << 16 |
         uint32_t(dac_to_8bit(dac[index * 3 + 1])) << 8 | dac_to_8bit(dac[index * 3 + 2]);
}

// The nine dots of one cell on scan line `y` as a bit mask (bit 8 the
// leftmost dot) of the dots that show `colour`.
inline uint16_t cell_dots(const Frame& frame, int y, int column, uint32_t colour) {
  uint16_t bits = 0;
  for (int i = 0; i < kCellDots; ++i)
    if (frame.rgb[size_t(y) * size_t(frame.width) + size_t(column * kCellDots + i)] == colour)
      bits = uint16_t(bits | 1 << (8 - i));
  return bits;
}

inline uint32_t pixel(const Frame& frame, int x, int y) {
  return frame.rgb[size_t(y) * size_t(frame.width) + size_t(x)];
}

}  // namespace zeb4::platform::video_test
