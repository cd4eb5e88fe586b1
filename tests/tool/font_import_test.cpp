#include "zeb4-tool/importers/font_import.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.h"
#include "platform/vga_render.h"
#include "zeb4-tool/common/cp437.h"

namespace zeb4::tool {
namespace {

using test::glyph_row;
using test::make_psf1;
using test::make_psf2;

uint8_t font_row(const FontImport& font, size_t code, int row) {
  return font.bytes.at(code * 16 + static_cast<size_t>(row));
}

TEST(FontImport, Psf1WithoutTableIsTakenGlyphForCode) {
  const FontImport font = import_font(make_psf1(16, false), 0);
  ASSERT_EQ(font.bytes.size(), 4096u);
  EXPECT_EQ(font.from_adapter, 0);
  for (size_t code : {0u, 65u, 255u}) {
    for (int row = 0; row < 16; ++row)
      EXPECT_EQ(font_row(font, code, row), glyph_row(code, row, 16));
  }
  // The container's font written back as PSF reads in unchanged.
  EXPECT_TRUE(import_font(export_font(font.bytes), 0).bytes == font.bytes);
}

TEST(FontImport, UnicodeTableMapsGlyphsToCodePage437) {
  // Glyph n carries the character of code 255 - n.
  const FontImport font = import_font(make_psf1(16, true, cp437_to_unicode), 0);
  EXPECT_EQ(font_row(font, 0xB0, 0), glyph_row(255 - 0xB0, 0, 16));  // ░
  EXPECT_EQ(font_row(font, 'A', 3), glyph_row(255 - 'A', 3, 16));
  EXPECT_EQ(font_row(font, 0, 0), glyph_row(255 - ' ', 0, 16));  // code 0 takes the space's glyph

  // PSF 2 with a UTF-8 table that only knows two characters, and a sequence.
  Bytes psf2 = make_psf2(8, 16);
  psf2[12] = 1;                // has a Unicode table
  psf2[16] = 2, psf2[17] = 0;  // two glyphs
  psf2.resize(32 + 2 * 16);
  for (const char* entry : {"\xE2\x96\x91\xFF",
                            "B\xFE"
                            "A\xCC\x81\xFF"})
    psf2.insert(psf2.end(), entry, entry + std::strlen(entry));
  const FontImport small = import_font(psf2, 0);
  EXPECT_EQ(font_row(small, 0xB0, 5), glyph_row(0, 5, 16));
  EXPECT_EQ(font_row(small, 'B', 5), glyph_row(1, 5, 16));
  // Only part of a sequence: the font has no glyph, the adapter's own shows.
  EXPECT_EQ(font_row(small, 'A', 5), platform::rom_font_8x16()['A' * 16 + 5]);
  EXPECT_NE(font_row(small, 'A', 5), 0);
  // Block elements and shades the font lacks are drawn over the whole cell.
  EXPECT_EQ(small.drawn, 7);
  EXPECT_EQ(small.from_adapter, 245);  // all but the two found, the seven drawn and the spaces
  EXPECT_EQ(font_row(small, 0xDC, 7), 0x00);
  EXPECT_EQ(font_row(small, 0xDC, 8), 0xFF);
  EXPECT_EQ(font_row(small, 0xDD, 15), 0xF0);
  EXPECT_EQ(font_row(small, 0xB1, 0), 0x55);
  EXPECT_EQ(font_row(small, 0xB1, 1), 0xAA);
}

TEST(FontImport, GzipAndShortGlyphsPlacedAtTheirRow) {
  const FontImport font = import_font(test::gzip(make_psf2(8, 14)), 1);
  EXPECT_EQ(font.glyph_rows, 14);
  EXPECT_EQ(font_row(font, 0x41, 0), 0);
  EXPECT_EQ(font_row(font, 0x41, 1), glyph_row(0x41, 0, 14));
  EXPECT_EQ(font_row(font, 0x41, 14), glyph_row(0x41, 13, 14));
  EXPECT_EQ(font_row(font, 0x41, 15), 0);
  EXPECT_EQ(import_font(make_psf1(8, false), 8).bytes[16 * 2 + 15], glyph_row(2, 7, 8));
}

TEST(FontImport, BoxDrawingLinesReachTheEdgesOfTheCell) {
  // A 14-row font placed at row 1: a frame's vertical (B3h) and a corner
  // (DAh) go on through rows 0 and 15; letters do not. Block elements and
  // shades are drawn over the whole cell instead.
  const FontImport font = import_font(make_psf2(8, 14), 1);
  for (const size_t code : {size_t{0xB3}, size_t{0xDA}}) {
    EXPECT_EQ(font_row(font, code, 0), glyph_row(code, 0, 14)) << code;
    EXPECT_EQ(font_row(font, code, 15), glyph_row(code, 13, 14)) << code;
  }
  EXPECT_EQ(font_row(font, 'A', 0), 0);
  EXPECT_EQ(font_row(font, 0xB2, 0), 0xDD);
  EXPECT_EQ(font_row(font, 0xDB, 0), 0xFF);
  EXPECT_EQ(font_row(font, 0xDB, 15), 0xFF);
  EXPECT_EQ(font.drawn, 8);
}

TEST(FontImport, DoubleBoxLinesAFontDrawsSingleAreDrawnDouble) {
  // A font whose table gives ═ (CDh) the glyph of ─ and ╔ (C9h) that of ┌,
  // as many console fonts do: both are drawn double around its own lines.
  Bytes psf2 = make_psf2(8, 16);
  psf2[12] = 1;                // has a Unicode table
  psf2[16] = 3, psf2[17] = 0;  // three glyphs: ─ (and ═), │, ┌ (and ╔)
  psf2.resize(32 + 3 * 16);
  for (int r = 0; r < 16; ++r) {
    psf2[32 + r] = r == 7 ? 0xFF : 0x00;
    psf2[32 + 16 + r] = 0x10;
    psf2[32 + 32 + r] = r == 7 ? 0x1F : r > 7 ? 0x10 : 0x00;
  }
  for (const char* entry :
       {"\xE2\x94\x80\xE2\x95\x90\xFF", "\xE2\x94\x82\xFF", "\xE2\x94\x8C\xE2\x95\x94\xFF"})
    psf2.insert(psf2.end(), entry, entry + std::strlen(entry));
  const FontImport font = import_font(psf2, 0);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(font_row(font, 0xC4, r), r == 7 ? 0xFF : 0x00) << r;            // ─ its own
    EXPECT_EQ(font_row(font, 0xCD, r), r == 6 || r == 8 ? 0xFF : 0x00) << r;  // ═
    EXPECT_EQ(font_row(font, 0xBA, r), 0x28) << r;                            // ║
  }
  // ╔: the outer line turns at row 6 and column 2, the inner one at 8 and 4.
  EXPECT_EQ(font_row(font, 0xC9, 5), 0x00);
  EXPECT_EQ(font_row(font, 0xC9, 6), 0x3F);
  EXPECT_EQ(font_row(font, 0xC9, 7), 0x20);
  EXPECT_EQ(font_row(font, 0xC9, 8), 0x2F);
  EXPECT_EQ(font_row(font, 0xC9, 15), 0x28);
  EXPECT_EQ(font_row(font, 0xDA, 7), 0x1F);  // ┌ its own
}

TEST(FontImport, RefusesFontsThatDoNotFit) {
  Bytes truncated = make_psf1(16, false);
  truncated.resize(1000);
  Bytes few = make_psf2(8, 16);
  few[16] = 100, few[17] = 0;
  Bytes broken_gzip = test::gzip(make_psf1(16, false));
  broken_gzip.resize(broken_gzip.size() / 2);
  Bytes damaged_gzip = test::gzip(make_psf1(16, false));
  for (size_t i = 10; i < 40; ++i) damaged_gzip[i] ^= 0x5A;
  // 16 MiB of zeros in a few kilobytes.
  const Bytes bomb = test::gzip(Bytes(16u << 20, 0));
  const struct {
    Bytes psf;
    int top_row;
    const char* message;
  } kCases[] = {
      {make_psf2(9, 16), 0, "glyphs are 9 pixels wide, they must be 8"},
      {make_psf2(8, 17), 0, "glyphs are 17 rows high, they must be 8 to 16"},
      {make_psf1(7, false), 0, "glyphs are 7 rows high, they must be 8 to 16"},
      {make_psf2(8, 14), 3, "glyphs of 14 rows from row 3 do not fit the 16-row cell"},
      {truncated, 0, "truncated: the glyphs run past the end of the file"},
      {few, 0, "the font has 100 glyphs and no Unicode table; 256 are needed"},
      {Bytes{'h', 'e', 'l', 'l', 'o'}, 0,
       "not a PSF font (PSF 1 or 2, optionally gzip-compressed)"},
      {broken_gzip, 0, "truncated gzip data"},
      {damaged_gzip, 0, "damaged gzip data"},
      {bomb, 0, "the gzip data inflates to more than 8388608 bytes, larger than any console font"},
  };
  for (const auto& c : kCases) {
    try {
      import_font(c.psf, c.top_row);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ImportError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(FontImport, GzipOfTwoMembersIsOneFile) {
  const Bytes psf = make_psf2(8, 14);
  const Bytes first(psf.begin(), psf.begin() + 100), second(psf.begin() + 100, psf.end());
  Bytes joined = test::gzip(first);
  const Bytes tail = test::gzip(second);
  joined.insert(joined.end(), tail.begin(), tail.end());
  EXPECT_EQ(import_font(joined, 1).bytes, import_font(psf, 1).bytes);
}

TEST(FontImport, OffsetFileHoldsOneRowNumber) {
  EXPECT_EQ(parse_font_offset("2\n"), 2);
  EXPECT_EQ(parse_font_offset(" 0 \r\n"), 0);
  for (const char* bad : {"", "x", "16", "-1", "1 2"})
    EXPECT_THROW(parse_font_offset(bad), ImportError) << bad;
}

}  // namespace
}  // namespace zeb4::tool
