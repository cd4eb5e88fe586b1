/*
 * Two ways of turning a code page 437 byte into UTF-8: console_utf8 passes controls such as CR
 * through as they are, while cell_utf8 shows a glyph for them and a space for 0.
 */
#include "host/common/console_text.h"

#include <gtest/gtest.h>

namespace zeb4::host {
namespace {

TEST(ConsoleText, CodePage437BecomesUtf8AndControlsPass) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {'A', "A"},       {'\r', "\r"},     {'\n', "\n"},     {'"', "\""},
      {0x80, "\u00c7"}, {0xc4, "\u2500"}, {0xdb, "\u2588"}, {0xe1, "\u00df"},
      {0xfe, "\u25a0"}, {0xff, "\u00a0"}, {0x9e, "\u20a7"},
  };
  for (const Case& c : cases) {
    // Where char is signed, 0x80 and up reach console_utf8 as negative values.
    EXPECT_EQ(console_utf8(static_cast<char>(c.byte)), c.utf8) << int{c.byte};
  }
}

TEST(ConsoleText, ACellShowsEveryCodeControlCodesIncluded) {
  EXPECT_EQ(cell_utf8(0x00), " ");
  EXPECT_EQ(cell_utf8(0x01), "\u263a");
  EXPECT_EQ(cell_utf8(0x0d), "\u266a");  // a glyph on the screen, not CR
  EXPECT_EQ(cell_utf8(0x7f), "\u2302");
  EXPECT_EQ(cell_utf8('A'), "A");
  EXPECT_EQ(cell_utf8(0xb0), "\u2591");
}

}  // namespace
}  // namespace zeb4::host
