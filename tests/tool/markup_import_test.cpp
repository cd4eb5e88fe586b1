/*
 * Feeds short markup texts to import_markup and checks either the cells that come back or the
 * exact text of the ImportError. Cells are read through the test helpers by row and column, both
 * counted from 0; a row takes 160 bytes, a character and an attribute for each of 80 columns. The
 * second argument is the page height in rows: text beyond it is refused, while empty rows beyond
 * it are dropped. Each test passes a complete text of its own, so margins and colours are set
 * where they matter.
 */
#include "zeb4-tool/importers/markup_import.h"

#include <gtest/gtest.h>

#include "cells.h"

namespace zeb4::tool {
namespace {

using test::attribute_at;
using test::char_at;
using test::row_text;

TEST(MarkupImport, WrapsParagraphsBetweenTheMarginsAndKeepsBlankLines) {
  const Bytes cells = import_markup(
      "@margins 0 9\n"
      "one two three\n"
      "four   abcdefghijklm\n"
      "\n"
      "end\n",
      25);
  // Margins 0 to 9 leave ten columns: "one two" plus " three" would need 13 and wraps, while
  // "three four" takes exactly ten and stays. A single newline and a run of spaces both count as
  // one gap between words.
  ASSERT_EQ(cells.size(), 6u * 160);
  EXPECT_EQ(row_text(cells, 0), "one two");
  EXPECT_EQ(row_text(cells, 1), "three four");
  EXPECT_EQ(row_text(cells, 2), "abcdefghij");  // a long word breaks at the margin
  EXPECT_EQ(row_text(cells, 3), "klm");
  EXPECT_EQ(row_text(cells, 4), "");  // the blank line
  EXPECT_EQ(row_text(cells, 5), "end");
  EXPECT_EQ(attribute_at(cells, 0, 0), 0x07);
}

TEST(MarkupImport, DefaultMarginsAreColumnsTwoToSeventySeven) {
  const Bytes cells = import_markup(std::string(75, 'x') + " y\n@right r\n", 25);
  EXPECT_EQ(char_at(cells, 0, 1), ' ');
  EXPECT_EQ(char_at(cells, 0, 2), 'x');
  EXPECT_EQ(char_at(cells, 0, 76), 'x');
  EXPECT_EQ(char_at(cells, 0, 77), ' ');  // "x y" would need column 78: y wraps
  EXPECT_EQ(char_at(cells, 1, 2), 'y');
  // Margins are inclusive: right-aligned text ends in column 77 itself.
  EXPECT_EQ(char_at(cells, 2, 77), 'r');
}

TEST(MarkupImport, InlineColoursAndTheirScope) {
  const Bytes cells = import_markup(
      "@color yellow blue\n"
      "a{12}b{lightgreen/9}c{}d {{\n"
      "@center {white}T\n"
      "e\n",
      25);
  // An attribute is background times 16 plus foreground, so yellow (14) on blue (1) gives 0x1E.
  EXPECT_EQ(attribute_at(cells, 0, 2), 0x1E);  // a: yellow on blue
  EXPECT_EQ(attribute_at(cells, 0, 3), 0x1C);  // b: light red keeps the background
  EXPECT_EQ(attribute_at(cells, 0, 4), 0x9A);  // c: background 9 is blink + blue
  EXPECT_EQ(attribute_at(cells, 0, 5), 0x1E);  // d: {} returns to @color
  // A doubled brace gives one literal brace: a to d take columns 2 to 5 and the space column 6.
  EXPECT_EQ(char_at(cells, 0, 7), '{');
  // The default margins leave 76 columns; (76 - 1) / 2 rounds down to 37, and the left margin adds
  // 2.
  EXPECT_EQ(char_at(cells, 1, 39), 'T');
  EXPECT_EQ(attribute_at(cells, 1, 39), 0x1F);
  EXPECT_EQ(attribute_at(cells, 2, 2), 0x1E);  // the next paragraph starts in @color again
}

TEST(MarkupImport, MapsUtf8ToCodePage437) {
  const Bytes cells = import_markup("é·░─ü\n", 25);
  EXPECT_EQ(char_at(cells, 0, 2), 0x82);
  EXPECT_EQ(char_at(cells, 0, 3), 0xFA);
  EXPECT_EQ(char_at(cells, 0, 4), 0xB0);
  EXPECT_EQ(char_at(cells, 0, 5), 0xC4);
  EXPECT_EQ(char_at(cells, 0, 6), 0x81);
}

TEST(MarkupImport, BoxesPreLinesAndRules) {
  const Bytes cells = import_markup(
      "@margins 0 19\n"
      "@dbox Hi\n"
      "inside\n"
      "@end\n"
      "@pre\n"
      "\ta  b\n"
      "@end\n"
      "@line =\n"
      "@blank 2\n"
      "@center x\n",
      25);
  // The 20 columns are a corner, one line cell, the title with a space on each side (4), 13 line
  // cells and a corner.
  EXPECT_EQ(row_text(cells, 0), "\xC9\xCD Hi " + std::string(13, '\xCD') + "\xBB");
  EXPECT_EQ(row_text(cells, 1), "\xBA inside           \xBA");
  EXPECT_EQ(char_at(cells, 2, 0), 0xC8);
  EXPECT_EQ(char_at(cells, 2, 19), 0xBC);
  // The tab advances to column 8, and the double space survives because @pre does not join words.
  EXPECT_EQ(row_text(cells, 3), "        a  b");
  EXPECT_EQ(row_text(cells, 4), std::string(20, '='));
  EXPECT_EQ(row_text(cells, 7), "         x");
  EXPECT_EQ(cells.size(), 8u * 160);
}

TEST(MarkupImport, FillAndAtPaintTheWholePage) {
  const Bytes cells = import_markup("@color 1 1\n@at 3 70 hi\nz\n@fill ░\n@at 24 0 e\n", 25);
  ASSERT_EQ(cells.size(), 25u * 160);
  // The earlier @at does not move the running text, so z still starts in row 0. The later @fill
  // leaves z alone and paints cells that hold no text.
  EXPECT_EQ(char_at(cells, 0, 2), 'z');
  EXPECT_EQ(char_at(cells, 0, 0), 0xB0);
  EXPECT_EQ(attribute_at(cells, 0, 0), 0x11);
  EXPECT_EQ(char_at(cells, 3, 71), 'i');
  EXPECT_EQ(char_at(cells, 24, 0), 'e');
  EXPECT_EQ(char_at(cells, 24, 1), 0xB0);
}

TEST(MarkupImport, DropsEmptyRowsPastThePage) {
  const Bytes cells = import_markup("a\n\n\n\n", 2);
  EXPECT_EQ(cells.size(), 2u * 160);
}

TEST(MarkupImport, RefusesFaultsWithTheirLineNumber) {
  // A block that is never closed is reported at the line that opened it, not at the end of the
  // text.
  const struct {
    const char* text;
    const char* message;
  } kCases[] = {
      {"ok\n@frob\n", "line 2: unknown directive @frob"},
      {"\n\n{pink}x\n", "line 3: unknown colour code {pink}"},
      {"a {12 b\n", "line 1: '{' without its '}'"},
      {"\xE2\x82\xAC\n", "line 1: '\xE2\x82\xAC' (U+20AC) has no code page 437 cell"},
      {"\xFF\n", "line 1: the text is not valid UTF-8"},
      {"@color 16\n", "line 1: @color needs FG [BG], each 0-15 or a colour name"},
      {"@margins 10 5\n", "line 1: @margins needs L R with 0 <= L <= R <= 79"},
      {"@box\nx\n", "line 1: box without its @end"},
      {"@pre\nx\n", "line 1: @pre without its @end"},
      {"@end\n", "line 1: @end without @pre, @box or @dbox"},
      {"@center "
       "0123456789012345678901234567890123456789012345678901234567890123456789012345678\n",
       "line 1: the line is wider than the margins"},
      {"@at 0 78 abc\n", "line 1: the text runs past column 79"},
      {"a\n\nc\n",
       "line 3: the text runs past the last row of the page (2 rows): it reaches row 3"},
  };
  for (const auto& c : kCases) {
    try {
      import_markup(c.text, 2);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ImportError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

}  // namespace
}  // namespace zeb4::tool
