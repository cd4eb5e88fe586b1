// The picture viewer: one 640x480x256 picture from the container in VBE mode
// 101h, faded in with its own palette, shown until a key, faded out, back to
// text mode. Owns the viewer record; callers set the picture and palette
// offsets before show_picture.
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::control {
struct Magazine;
}

namespace zeb4::screen {

inline constexpr uint16_t kPictureWindows = 5;  // 5 x 64 KB cover the 300 KB picture

struct PictureViewer {
  uint32_t picture_offset = 0;      // input
  uint32_t palette_offset = 0;      // input
  uint16_t window_granularity = 0;  // KB, from the mode information
  std::array<uint8_t, 256> mode_info{};
  uint16_t window_counter = 0;  // 0..4
};

// Window position of the 64 KB window `w` for a granularity in KB.
uint16_t window_position(uint16_t granularity_kb, uint16_t w);

void show_picture(control::Magazine& m);

}  // namespace zeb4::screen
