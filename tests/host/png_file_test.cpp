/*
 * Checks that a frame keeps its size, pixels and pixel aspect through a write and a read, and that
 * bad frames, a missing folder and a file that is no PNG end in a HostError.
 */
#include "host/common/png_file.h"

#include <gtest/gtest.h>

#include "test_files.h"

namespace zeb4::host {
namespace {

using testing::ScratchDir;

// 720x400 shown at 4:3: a pixel is (4/720) / (3/400) as wide as it is tall.
constexpr double kTextAspect = (4.0 / 720) / (3.0 / 400);

// Red follows x, green y and blue x ^ y, so swapped channels or shifted rows show up: pixel (300,
// 2) is 0x2c022e.
platform::Frame pattern_frame(int width, int height, double aspect) {
  platform::Frame f;
  f.width = width;
  f.height = height;
  f.pixel_aspect = aspect;
  f.rgb.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      f.rgb[size_t(y) * size_t(width) + size_t(x)] =
          uint32_t(x & 0xff) << 16 | uint32_t(y & 0xff) << 8 | uint32_t((x ^ y) & 0xff);
    }
  }
  return f;
}

TEST(PngFile, AspectOfTheEmulatedModes) {
  // The aspect is 20/27, width over height; narrower pixels mean more of them per unit across,
  // hence 27 to 20.
  PngAspect text = png_aspect(kTextAspect);
  EXPECT_EQ(text.x_pixels_per_unit, 27u);
  EXPECT_EQ(text.y_pixels_per_unit, 20u);
  PngAspect vbe = png_aspect(1.0);
  EXPECT_EQ(vbe.x_pixels_per_unit, 1u);
  EXPECT_EQ(vbe.y_pixels_per_unit, 1u);
}

TEST(PngFile, FramesReadBackWithTheirPixelsAndAspect) {
  ScratchDir dir;
  for (auto [w, h, aspect] : {std::tuple{720, 400, kTextAspect}, std::tuple{640, 480, 1.0}}) {
    platform::Frame f = pattern_frame(w, h, aspect);
    write_png(dir / "shot.png", f);
    platform::Frame back = read_png(dir / "shot.png");
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, h);
    EXPECT_NEAR(back.pixel_aspect, aspect, 1e-9);
    EXPECT_EQ(back.rgb, f.rgb);
  }
}

TEST(PngFile, ErrorsAreHostErrors) {
  ScratchDir dir;
  platform::Frame empty;
  EXPECT_THROW(write_png(dir / "a.png", empty), platform::HostError);
  platform::Frame short_frame = pattern_frame(4, 4, 1.0);
  // Leaves 15 pixels for a frame that claims 4x4.
  short_frame.rgb.pop_back();
  EXPECT_THROW(write_png(dir / "a.png", short_frame), platform::HostError);
  EXPECT_THROW(write_png("/nonexistent-dir/a.png", pattern_frame(2, 2, 1.0)), platform::HostError);
  // The temporary stream closes at the end of this statement, so the text is written out before
  // read_png opens the file.
  std::ofstream(dir / "junk.png") << "not a png";
  EXPECT_THROW(read_png(dir / "junk.png"), platform::HostError);
}

}  // namespace
}  // namespace zeb4::host
