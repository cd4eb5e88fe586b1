/*
 * Pins down the layout of an imported picture: 307,200 palette indexes, one byte a pixel, row
 * after row, then 256 red, green and blue entries in the 6-bit range of the VGA DAC. Generated
 * PNGs go through import_picture and are compared by index or, for true colour, by the colour each
 * index leads to. A random picture goes out through export_picture and back, and refused files
 * must raise ImportError with the exact words.
 */
#include "zeb4-tool/importers/picture_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fixtures.h"

namespace zeb4::tool {
namespace {

constexpr size_t kPixels = 640 * 480;

TEST(PictureImport, DacConversionRoundsAndRoundTrips) {
  EXPECT_EQ(to_dac(255), 63);
  EXPECT_EQ(to_dac(0), 0);
  EXPECT_EQ(to_dac(128), 32);  // 31.6
  EXPECT_EQ(to_dac(125), 31);  // 30.9
  for (uint8_t v = 0; v < 64; ++v) EXPECT_EQ(to_dac(from_dac(v)), v);
}

TEST(PictureImport, IndexedImageKeepsItsIndexesAndPalette) {
  const Bytes picture = import_picture(test::make_png(640, 480, false, 3));
  ASSERT_EQ(picture.size(), kPixels + 768);
  // 4-bit indexes are unpacked; pixel (x, y) holds its pattern value.
  for (int y : {0, 13, 479}) {
    for (int x : {0, 1, 100, 639}) {
      // Two neighbours share a byte in a 4-bit PNG; in row 13 pixels 0 and 1 are 13 / 8 = 1 and 13
      // / 4 = 3, so swapped halves would show.
      const int expected = x % 2 == 0 ? (x / 8 + y / 8) % 16 : (x / 8 + y / 4) % 16;
      EXPECT_EQ(picture[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)], expected)
          << x << "," << y;
    }
  }
  EXPECT_EQ(picture[kPixels + 3 * 1 + 0], to_dac(17));
  EXPECT_EQ(picture[kPixels + 3 * 15 + 1], to_dac(0));
  EXPECT_EQ(picture[kPixels + 3 * 16], 0);  // entries the PNG lacks are black
}

TEST(PictureImport, TrueColourIsQuantisedCloseToTheOriginal) {
  const Bytes picture = import_picture(test::make_png(640, 480, true));
  ASSERT_EQ(picture.size(), kPixels + 768);
  double error = 0;
  for (size_t y = 0; y < 480; y += 7) {
    for (size_t x = 0; x < 640; x += 7) {
      const uint8_t* colour = &picture[kPixels + 3 * picture[y * 640 + x]];
      EXPECT_LE(std::max({colour[0], colour[1], colour[2]}), 63);
      const double expected[3] = {double(uint8_t(x)), double(uint8_t(y)), double(uint8_t(x ^ y))};
      for (int c = 0; c < 3; ++c) error += std::abs(from_dac(colour[c]) - expected[c]);
    }
  }
  // Steps of 7 from 0 visit 69 rows and 92 columns, so the mean is over 19,044 channel values.
  const double samples = (480 / 7 + 1) * (640 / 7 + 1) * 3;
  EXPECT_LT(error / samples, 16.0);  // dithered: each pixel near its colour
}

TEST(PictureImport, ExportedPictureImportsBackUnchanged) {
  std::mt19937 random(11);
  Bytes picture(kPixels + 768);
  for (auto& b : picture) b = static_cast<uint8_t>(random());
  // Indexes may be any byte; a palette byte above 63 has no DAC level to come back to.
  for (size_t i = kPixels; i < picture.size(); ++i) picture[i] &= 63;
  EXPECT_TRUE(import_picture(export_picture(picture)) == picture);
}

TEST(PictureImport, RefusesOtherSizesAndDamagedFiles) {
  // Half the file still has its signature and its size header, so neither its kind nor its size is
  // the reason for the refusal.
  Bytes truncated = test::make_png(640, 480, true);
  truncated.resize(truncated.size() / 2);
  const struct {
    Bytes png;
    const char* message;
  } kCases[] = {
      {test::make_png(320, 200, false), "the picture is 320x200, it must be 640x480"},
      {test::make_png(640, 481, true), "the picture is 640x481, it must be 640x480"},
      {Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, "not a PNG file"},
      {truncated, "damaged PNG: the file ends early"},
  };
  for (const auto& c : kCases) {
    try {
      import_picture(c.png);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ImportError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace zeb4::tool
