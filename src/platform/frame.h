// A finished picture of the emulated screen, as the host receives it.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb4::platform {

struct Frame {
  int width = 0;   // 720 in text mode 3, 640 in VBE mode 101h
  int height = 0;  // 400 or 480
  // Pixel aspect (width / height of one pixel) so that the whole frame shows
  // at 4:3: 720x400 gives 1.35 / 1.8 = 0.7407..., 640x480 gives 1.
  double pixel_aspect = 1.0;
  std::vector<uint32_t> rgb;  // width * height pixels, 0x00RRGGBB, row-major
};

}  // namespace zeb4::platform
