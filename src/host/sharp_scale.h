// Scaling emulated frames to the size they are shown at, with every
// emulated pixel kept the same size: the "sharp bilinear" method. The frame
// is enlarged by whole numbers (nearest neighbour) to at least the output
// size, then reduced to it by area averaging, so that only the edges between
// emulated pixels are blended and a one-pixel stroke comes out equally wide
// wherever it lies.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frame.h"

namespace zeb4::host {

// The frame at `width` x `height`, 0x00RRGGBB row-major into `out`.
void scale_sharp(const platform::Frame& frame, int width, int height, std::vector<uint32_t>& out);

// The frame as the reader sees it, at 4:3 with square pixels: a 640x480
// picture as it is, a 720x400 text screen at twice its width (1440x1080).
platform::Frame reader_view(const platform::Frame& frame);

}  // namespace zeb4::host
