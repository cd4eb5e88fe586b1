/*
 * Checks the scaling of the machine's picture to the window. A test frame of thin strokes is
 * scaled, and stroke_widths compares each stroke's width in the result with the width it should
 * have. A plain nearest-neighbour scaler serves twice: as the bad example that the measure has to
 * catch, and as the exact reference at whole multiples. The remaining tests cover where the
 * picture is placed in a window and the view that reader_view makes of a frame.
 */
#include "host/window/sharp_scale.h"

#include <gtest/gtest.h>

#include "stroke_widths.h"

namespace zeb4::host {
namespace {

using testing::stroke_widths;

// Lines one and two pixels wide, both ways, white on black.
platform::Frame lines(int width, int height) {
  platform::Frame f;
  f.width = width;
  f.height = height;
  f.rgb.assign(size_t(width) * size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // In every nine pixels, position 4 is a stroke one pixel wide, and 7 and 8 together make one
      // of two.
      const bool column = x % 9 == 4 || x % 9 == 7 || x % 9 == 8;
      const bool row = y % 9 == 4 || y % 9 == 7 || y % 9 == 8;
      // The pattern repeats in blocks of 45x45. Vertical strokes stand alone in the upper left of
      // a block and horizontal ones in the lower right, so each direction can be measured without
      // the other crossing it.
      if ((column && y % 45 < 20) || (row && x % 45 >= 25))
        f.rgb[size_t(y) * size_t(width) + size_t(x)] = 0xffffff;
    }
  }
  return f;
}

platform::Frame scaled(const platform::Frame& f, int width, int height) {
  platform::Frame out;
  out.width = width;
  out.height = height;
  scale_sharp(f, width, height, out.rgb);
  return out;
}

// Each output pixel takes the source pixel its position truncates to. From 720 to 1280 columns,
// outputs 6 and 7 both give source 3 (3.38 and 3.94), but source 4 gets only output 8 (4.5), as
// output 9 is already at 5.06. Rows form the outer loop because push_back has to fill the frame
// row by row.
platform::Frame nearest(const platform::Frame& f, int width, int height) {
  platform::Frame out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.rgb.push_back(
          f.rgb[size_t(y * f.height / height) * size_t(f.width) + size_t(x * f.width / width)]);
  return out;
}

TEST(SharpScale, EveryStrokeComesOutEquallyWideAtAnySize) {
  struct Case {
    int frame_width, frame_height, width, height;
  };
  const Case cases[] = {
      {720, 400, 1280, 960}, {720, 400, 1440, 1080}, {720, 400, 960, 720},  {720, 400, 640, 480},
      {640, 480, 1280, 960}, {640, 480, 1440, 1080}, {640, 480, 1000, 750},
  };
  for (const Case& c : cases) {
    const platform::Frame frame = lines(c.frame_width, c.frame_height);
    const auto w =
        stroke_widths(frame, scaled(frame, c.width, c.height), Placement{0, 0, c.width, c.height});
    // Guards the check below: with hardly any strokes found, a small worst error would prove
    // nothing.
    EXPECT_GT(w.strokes, 1000) << c.frame_width << " to " << c.width;
    // Within a rounding step of the 8-bit channels over a stroke's pixels.
    EXPECT_LT(w.worst_error, 0.02)
        << c.frame_width << "x" << c.frame_height << " to " << c.width << "x" << c.height;
  }
}

TEST(SharpScale, TheMeasureFindsNearestNeighboursUnevenStrokes) {
  // 720 to 1280 columns by nearest neighbour: a pixel column becomes one or
  // two, the fault the window once had.
  const platform::Frame frame = lines(720, 400);
  // The counter-check to the test above: the same measure has to report a large error for a scaler
  // known to be uneven.
  const auto w = stroke_widths(frame, nearest(frame, 1280, 960), Placement{0, 0, 1280, 960});
  EXPECT_GT(w.worst_error, 0.5);
}

TEST(SharpScale, KeepsAFlatColourAndWholeMultiplesExact) {
  platform::Frame flat;
  flat.width = 720;
  flat.height = 400;
  flat.rgb.assign(720 * 400, 0x1f7fe3);
  // Blending equal colours must not drift by a rounding step. ASSERT stops at the first wrong
  // pixel instead of reporting up to 1,228,800 of them.
  for (uint32_t p : scaled(flat, 1280, 960).rgb) ASSERT_EQ(p, 0x1f7fe3u);
  // Twice 640x480: every pixel a 2x2 block of its own colour.
  const platform::Frame frame = lines(640, 480);
  EXPECT_EQ(scaled(frame, 1280, 960).rgb, nearest(frame, 1280, 960).rgb);
}

TEST(SharpScale, ThePictureIsTheLargestFourToThreeOrWholeMultiple) {
  struct Case {
    int width, height;
    bool whole;
    Placement expected;
  };
  // At 1000x700 the height is the limit: 700 * 4 / 3 is 933 after truncation, and half of the 67
  // columns left over gives x = 33. With whole multiples, 640x480 fits only once there, centred at
  // 180 and 110, while 2560x1440 holds it three times.
  const Case cases[] = {
      {1920, 1080, false, {240, 0, 1440, 1080}},
      {1280, 1024, false, {0, 32, 1280, 960}},
      {1000, 700, false, {33, 0, 933, 700}},
      {1920, 1080, true, {320, 60, 1280, 960}},
      {1000, 700, true, {180, 110, 640, 480}},
      {2560, 1440, true, {320, 0, 1920, 1440}},
      // Smaller than 640x480: as large as fits after all.
      {600, 400, true, {33, 0, 533, 400}},
  };
  for (const Case& c : cases) {
    const Placement p = place_picture(c.width, c.height, c.whole);
    EXPECT_EQ(p.x, c.expected.x) << c.width << "x" << c.height << " " << c.whole;
    EXPECT_EQ(p.y, c.expected.y) << c.width << "x" << c.height << " " << c.whole;
    EXPECT_EQ(p.width, c.expected.width) << c.width << "x" << c.height << " " << c.whole;
    EXPECT_EQ(p.height, c.expected.height) << c.width << "x" << c.height << " " << c.whole;
  }
}

TEST(SharpScale, ReaderViewIsTheScreenAtFourToThree) {
  platform::Frame text = lines(720, 400);
  // Width over height of one pixel, 1600 / 2160 or about 0.74, which makes 720x400 pixels fill a
  // 4:3 screen.
  text.pixel_aspect = 400.0 * 4 / (720.0 * 3);
  const platform::Frame view = reader_view(text);
  EXPECT_EQ(view.width, 1440);
  EXPECT_EQ(view.height, 1080);
  EXPECT_EQ(view.pixel_aspect, 1.0);
  EXPECT_EQ(view.rgb, scaled(text, 1440, 1080).rgb);
  const platform::Frame picture = lines(640, 480);
  // 640x480 is 4:3 already, so the picture comes back pixel for pixel.
  EXPECT_EQ(reader_view(picture).rgb, picture.rgb);
}

}  // namespace
}  // namespace zeb4::host
