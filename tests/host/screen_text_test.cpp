#include "host/common/screen_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zeb4::host {
namespace {

// A text screen of 80x25 cells at 16 scan lines, as the BIOS sets it up.
platform::Snapshot text_screen() {
  platform::Snapshot s;
  s.mode = 3;
  s.text.assign(32 * 1024, 0);
  for (size_t i = 0; i < s.text.size(); i += 2) {
    s.text[i] = ' ';
    s.text[i + 1] = 0x07;
  }
  s.crtc[0x09] = 0x4f;  // 16 scan lines a row (and line compare bit 9)
  s.crtc[0x13] = 40;    // 80 cells a row
  return s;
}

void put(platform::Snapshot& s, int cell, std::string_view codes) {
  for (unsigned char c : codes) s.text[size_t(cell++) * 2] = c;
}

TEST(ScreenText, RowsInCodePage437BecomeUtf8Lines) {
  platform::Snapshot s = text_screen();
  put(s, 0, "\xc9\xcd\xbb Caf\x82 \x01");
  put(s, 80 * 2, "third row");
  EXPECT_EQ(screen_text(s), "\u2554\u2550\u2557 Caf\u00e9 \u263a\n\nthird row\n");
}

TEST(ScreenText, AScrolledArticleAboveTheSplitThenTheStatusLine) {
  platform::Snapshot s = text_screen();
  // The article's rows from cell 80 on, scrolled by two rows and half a row;
  // the status line at cell 0 shown below line compare 384.
  for (int row = 0; row < 40; ++row) put(s, 80 + row * 80, "row " + std::to_string(row));
  put(s, 0, "status");
  s.start_address = 80 + 2 * 80;
  s.preset_row_scan = 8;
  s.line_compare = 384;
  const std::string text = screen_text(s);
  // 384 scan lines from half-way into row 2: rows 2 to 26, partly the first
  // and the last, then the status line.
  EXPECT_TRUE(text.starts_with("row 2\nrow 3\n")) << text;
  EXPECT_TRUE(text.ends_with("row 25\nrow 26\nstatus\n")) << text;
}

TEST(ScreenText, APictureHasNoTextAndABlankScreenNone) {
  platform::Snapshot picture = text_screen();
  picture.mode = 0x101;
  EXPECT_EQ(screen_text(picture), "");
  EXPECT_EQ(screen_text(text_screen()), "");
}

}  // namespace
}  // namespace zeb4::host
