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

// Where a frame goes in an output of `width` x `height` pixels: the largest
// 4:3 rectangle, centred. With `whole_multiples`, the largest n*640 by n*480
// for every frame: a picture shows exactly, and a text screen (no whole
// multiple of 720x400 is 4:3 short of 20 by 27) fills the same rectangle.
inline constexpr int kPictureWidth = 640;  // VBE mode 101h: square pixels at 4:3
inline constexpr int kPictureHeight = 480;
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
};
Placement place_picture(int width, int height, bool whole_multiples = false);

// For each output pixel of one axis, the source pixels it covers and how
// much of it each covers, in 1/256.
struct AxisTaps {
  int source = 0, output = 0;
  std::vector<int> first;   // first source pixel of output pixel j
  std::vector<int> offset;  // its weights start at weights[offset[j]]
  std::vector<int> count;   // how many source pixels
  std::vector<uint32_t> weights;
  // Enlarging, most is 2 and every pixel has two weights (the second 0
  // where one source pixel covers it), its second pixel `step` after the first.
  int most = 0;
  std::vector<int> step;
};

// Scales frame after frame, keeping its tables and buffers between them
// (the window's software path scales every frame that changes).
class SharpScaler {
 public:
  // The frame at `width` x `height`, 0x00RRGGBB row-major into `out`.
  void scale(const platform::Frame& frame, int width, int height, std::vector<uint32_t>& out);

 private:
  void scale_across(const platform::Frame& frame, int width);
  void scale_down(int source_height, int width, int height, std::vector<uint32_t>& out);

  AxisTaps across_, down_;
  std::vector<uint16_t> rows_;   // the frame's rows scaled across, 8.8 fixed point
  std::vector<uint32_t> whole_;  // the same rounded to pixels
  std::vector<uint32_t> sum_;
};

// One frame scaled by a SharpScaler of its own.
void scale_sharp(const platform::Frame& frame, int width, int height, std::vector<uint32_t>& out);

// The frame as the reader sees it, at 4:3 with square pixels: a 640x480
// picture as it is, a 720x400 text screen at twice its width (1440x1080).
platform::Frame reader_view(const platform::Frame& frame);

}  // namespace zeb4::host
