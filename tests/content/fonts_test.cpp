// The fonts the tools build: the two the builder imports for the container
// (in the Normal font a capital A takes 10 of the 16 rows; the Small font
// draws its letters lower in the cell) and the adapter's own 8x16 and 8x14.
// In every one, block elements and shades fill their cells and double box
// lines are double.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_paths.h"
#include "module_file.h"
#include "platform/vga_render.h"

#if __has_include("zeb4-tool/importers/font_import.h")
#include "zeb4-tool/importers/font_import.h"

namespace zeb4::content_test {
namespace {

struct Rows {
  int top = -1, bottom = -1;
};

Rows ink_rows(const tool::Bytes& font, unsigned char c) {
  Rows rows;
  for (int r = 0; r < 16; ++r) {
    if (font[c * 16u + r] == 0) continue;
    if (rows.top < 0) rows.top = r;
    rows.bottom = r;
  }
  return rows;
}

tool::Bytes import(const std::string& name) {
  const auto psf = read_file(generated(name + ".psf.gz"));
  const auto offset = read_file(generated(name + ".offset"));
  const int top_row =
      offset.empty()
          ? 0
          : tool::parse_font_offset({reinterpret_cast<const char*>(offset.data()), offset.size()});
  return tool::import_font(psf, top_row).bytes;
}

TEST(Fonts, NormalCapitalsTakeTenRowsAndSmallLettersStandLower) {
  ZEB4_NEEDS_CONTENT();
  const tool::Bytes normal = import("normal"), small = import("small");
  const Rows normal_a = ink_rows(normal, 'A'), small_a = ink_rows(small, 'A');
  EXPECT_EQ(normal_a.bottom - normal_a.top + 1, 10);
  EXPECT_LT(small_a.bottom - small_a.top, normal_a.bottom - normal_a.top);
  EXPECT_GT(small_a.top, normal_a.top);
  // Box drawing joins cell to cell in both: the horizontal line spans all 8 pixels.
  for (const auto* font : {&normal, &small}) {
    bool full_row = false;
    for (int r = 0; r < 16; ++r) full_row = full_row || (*font)[0xC4 * 16 + r] == 0xFF;
    EXPECT_TRUE(full_row);
  }
}

struct BuiltFont {
  std::string name;
  std::vector<uint8_t> bytes;
  int rows;  // glyph rows in each 16-byte or 14-byte glyph
  uint8_t row(int code, int r) const { return bytes[static_cast<size_t>(code * rows + r)]; }
};

std::vector<BuiltFont> built_fonts() {
  const auto& rom16 = platform::rom_font_8x16();
  const auto& rom14 = platform::rom_font_8x14();
  return {{"Normal", import("normal"), 16},
          {"Small", import("small"), 16},
          {"adapter 8x16", {rom16.begin(), rom16.end()}, 16},
          {"adapter 8x14 (Crunched)", {rom14.begin(), rom14.end()}, 14}};
}

TEST(Fonts, BlockElementsAndShadesFillTheirCells) {
  ZEB4_NEEDS_CONTENT();
  for (const BuiltFont& font : built_fonts()) {
    SCOPED_TRACE(font.name);
    const int half = font.rows / 2;
    for (int r = 0; r < font.rows; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const bool upper = r < half;
      EXPECT_EQ(font.row(0xDB, r), 0xFF);                 // █
      EXPECT_EQ(font.row(0xDC, r), upper ? 0x00 : 0xFF);  // ▄
      EXPECT_EQ(font.row(0xDF, r), upper ? 0xFF : 0x00);  // ▀
      EXPECT_EQ(font.row(0xDD, r), 0xF0);                 // ▌
      EXPECT_EQ(font.row(0xDE, r), 0x0F);                 // ▐
      for (int shade = 0xB0; shade <= 0xB2; ++shade) {
        // ░ ▒ ▓: dots on every row, never a solid row.
        EXPECT_NE(font.row(shade, r), 0x00) << std::hex << shade;
        EXPECT_NE(font.row(shade, r), 0xFF) << std::hex << shade;
      }
    }
  }
}

// Runs of set bits in a row, left to right.
int runs_in(uint8_t bits) {
  int runs = 0;
  for (int x = 0; x < 8; ++x) runs += (bits >> (7 - x) & 1) && (x == 0 || !(bits >> (8 - x) & 1));
  return runs;
}

// Runs of rows whose pixel in `column` is set.
int runs_down(const BuiltFont& font, int code, int column) {
  int runs = 0;
  bool before = false;
  for (int r = 0; r < font.rows; ++r) {
    const bool on = (font.row(code, r) >> (7 - column)) & 1;
    runs += on && !before;
    before = on;
  }
  return runs;
}

TEST(Fonts, DoubleBoxLinesAreDouble) {
  ZEB4_NEEDS_CONTENT();
  // Each code with its arms: a double arm crosses the cell's edge twice.
  struct Case {
    int code;
    const char* name;
    bool up, down, left, right;
  };
  constexpr Case kCases[] = {
      {0xCD, "═", false, false, true, true}, {0xBA, "║", true, true, false, false},
      {0xC9, "╔", false, true, false, true}, {0xBB, "╗", false, true, true, false},
      {0xC8, "╚", true, false, false, true}, {0xBC, "╝", true, false, true, false}};
  for (const BuiltFont& font : built_fonts()) {
    SCOPED_TRACE(font.name);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(runs_in(font.row(c.code, 0)), c.up ? 2 : 0);
      EXPECT_EQ(runs_in(font.row(c.code, font.rows - 1)), c.down ? 2 : 0);
      EXPECT_EQ(runs_down(font, c.code, 0), c.left ? 2 : 0);
      EXPECT_EQ(runs_down(font, c.code, 7), c.right ? 2 : 0);
    }
    // The single lines stay single.
    EXPECT_EQ(runs_in(font.row(0xB3, 0)), 1);
    EXPECT_EQ(runs_down(font, 0xC4, 0), 1);
  }
}

// The default fonts are Uni2 console fonts, which draw ═ as ─; the same faces
// in their FullCyrSlav cut have real double lines. The doubles the importer
// draws for the Uni2 cut are those very glyphs, junctions and all.
TEST(Fonts, DrawnDoubleLinesMatchTheFacesOwn) {
  ZEB4_NEEDS_CONTENT();
  struct Case {
    const char *drawn, *own;
    int top_row;
  };
  constexpr Case kCases[] = {{"Uni2-Terminus16", "FullCyrSlav-Terminus16", 0},
                             {"Uni2-Fixed13", "FullCyrSlav-Fixed13", 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.drawn);
    const auto read = [&](const char* name) {
      return tool::import_font(
                 read_file(std::string("/usr/share/consolefonts/") + name + ".psf.gz"), c.top_row)
          .bytes;
    };
    const tool::Bytes drawn = read(c.drawn), own = read(c.own);
    for (int code = 0xB3; code <= 0xDA; ++code) {
      for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(drawn[static_cast<size_t>(code * 16 + r)],
                  own[static_cast<size_t>(code * 16 + r)])
            << std::hex << code << std::dec << " row " << r;
      }
    }
  }
}

}  // namespace
}  // namespace zeb4::content_test
#endif
