// The ROM fonts built from the console fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "platform/vga_render.h"

namespace zeb4::platform {
namespace {

// Checks the glyph bitmaps of the 8x16 and 8x14 ROM fonts directly, without a machine. A glyph is
// one byte per row and the fonts hold 256 codes, so the templates derive the height from the array
// size (3584 / 256 = 14) and run the same checks on both. The checks go from glyphs being present,
// through the exact shapes of block and line characters, to printable codes being distinct.
template <size_t N>
const uint8_t* glyph(const std::array<uint8_t, N>& font, int code) {
  return font.data() + size_t(code) * (N / 256);
}

// The comparison works both ways: a blank glyph fails at any code but 20h, and a drawn one fails
// at 20h. Codes 00h and FFh are left out of the loop.
template <size_t N>
void expect_every_code_drawn(const std::array<uint8_t, N>& font) {
  constexpr int kRows = int(N / 256);
  for (int code = 0x01; code <= 0xfe; ++code) {
    const uint8_t* g = glyph(font, code);
    const bool empty = std::all_of(g, g + kRows, [](uint8_t r) { return r == 0; });
    EXPECT_EQ(empty, code == 0x20) << "8x" << kRows << " code " << std::hex << code;
  }
}

TEST(VideoFonts, EveryCodeButSpaceHasAGlyphInBothFonts) {
  expect_every_code_drawn(rom_font_8x16());
  expect_every_code_drawn(rom_font_8x14());
  // The start of glyph 1 is the end of glyph 0, so this covers exactly the 16 rows of code 00h.
  EXPECT_TRUE(std::all_of(glyph(rom_font_8x16(), 0), glyph(rom_font_8x16(), 1),
                          [](uint8_t r) { return r == 0; }));
}

template <size_t N>
void expect_known_shapes(const std::array<uint8_t, N>& font) {
  constexpr int kRows = int(N / 256);
  // The messages below give only a row or nothing, so the trace adds which font failed.
  SCOPED_TRACE(kRows);
  const uint8_t* full = glyph(font, 0xdb);
  EXPECT_TRUE(std::all_of(full, full + kRows, [](uint8_t r) { return r == 0xff; }));
  const uint8_t* upper = glyph(font, 0xdf);
  const uint8_t* lower = glyph(font, 0xdc);
  // The halves meet at row 8 in the 8x16 font and row 7 in the 8x14. Bit 7 is the leftmost dot, so
  // F0h is the left half.
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(upper[r], r < kRows / 2 ? 0xff : 0x00) << r;
    EXPECT_EQ(lower[r], r < kRows / 2 ? 0x00 : 0xff) << r;
    EXPECT_EQ(glyph(font, 0xdd)[r], 0xf0) << r;
    EXPECT_EQ(glyph(font, 0xde)[r], 0x0f) << r;
  }
  // C4h: one or two full rows across the cell, nothing else.
  const uint8_t* line = glyph(font, 0xc4);
  const auto full_rows = std::count(line, line + kRows, uint8_t{0xff});
  EXPECT_GE(full_rows, 1);
  // Full and empty rows must add up to the height, so a partly drawn row fails.
  EXPECT_EQ(full_rows + std::count(line, line + kRows, uint8_t{0}), kRows);
  // B3h: a vertical line through every row, in the same column.
  const uint8_t* bar = glyph(font, 0xb3);
  // Without the test for nonzero, a blank glyph would pass as equal rows.
  EXPECT_TRUE(std::all_of(bar, bar + kRows, [&](uint8_t r) { return r == bar[0] && r != 0; }));
  // Shades grow darker.
  auto dots = [&](int code) {
    int n = 0;
    for (int r = 0; r < kRows; ++r) n += std::popcount(glyph(font, code)[r]);
    return n;
  };
  // The full block closes the chain with every dot set: 128 in the 8x16 font, 112 in the 8x14.
  EXPECT_LT(dots(0xb0), dots(0xb1));
  EXPECT_LT(dots(0xb1), dots(0xb2));
  EXPECT_LT(dots(0xb2), dots(0xdb));
}

TEST(VideoFonts, BlockElementsAndLinesHaveTheirShapes) {
  expect_known_shapes(rom_font_8x16());
  expect_known_shapes(rom_font_8x14());
}

template <size_t N>
void expect_printable_ascii_distinct(const std::array<uint8_t, N>& font) {
  // A font mapped through the wrong table shows one glyph for several codes.
  constexpr size_t kRows = N / 256;
  // Starting b above a compares each pair once and no glyph with itself: 94 codes make 4,371
  // pairs.
  for (int a = 0x21; a <= 0x7e; ++a)
    for (int b = a + 1; b <= 0x7e; ++b)
      EXPECT_FALSE(std::equal(glyph(font, a), glyph(font, a) + kRows, glyph(font, b)))
          << "8x" << kRows << " " << char(a) << " " << char(b);
}

TEST(VideoFonts, PrintableAsciiGlyphsAreAllDifferent) {
  expect_printable_ascii_distinct(rom_font_8x16());
  expect_printable_ascii_distinct(rom_font_8x14());
}

}  // namespace
}  // namespace zeb4::platform
