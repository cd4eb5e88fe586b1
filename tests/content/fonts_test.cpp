// The two fonts as the builder imports them: in the Normal font a capital A
// takes 10 of the 16 rows; the Small font draws its letters lower in the cell.
#include <gtest/gtest.h>

#include <string>

#include "content_paths.h"
#include "module_file.h"

#if __has_include("zeb4-tool/font_import.h")
#include "zeb4-tool/font_import.h"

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

}  // namespace
}  // namespace zeb4::content_test
#endif
