/*
 * Puts raw cells, ANSI and markup through import_text and checks that each comes out as one block
 * that fills its slot: two bytes a cell, character then attribute, 80 cells a row. Short articles
 * gain blank rows at the end, which the caller can have counted. Text that would overflow is
 * refused with ImportError, not cut, and the messages are compared word for word.
 */
#include "zeb4-tool/importers/text_import.h"

#include <gtest/gtest.h>

#include "cells.h"

namespace zeb4::tool {
namespace {

using control::ItemKind;

constexpr uint32_t kArticleSlot = 56 * 160;

TEST(TextImport, ArticlesArePaddedWithBlankRows) {
  Bytes raw(3 * 160, 0x41);
  uint32_t padding_rows = 0;
  import_text(raw, TextFormat::kCells, ItemKind::kArticle, kArticleSlot, &padding_rows);
  EXPECT_EQ(padding_rows, 53u);
  for (const auto& [format, source] :
       {std::pair{TextFormat::kCells, raw},
        std::pair{TextFormat::kAnsi, Bytes{'a', '\r', '\n', 'b'}},
        std::pair{TextFormat::kMarkup, Bytes{'a', '\n', '\n', 'b'}}}) {
    const Bytes cells = import_text(source, format, ItemKind::kArticle, kArticleSlot);
    ASSERT_EQ(cells.size(), kArticleSlot);
    // The last cell of the slot, at bytes 8958 and 8959: padding is a space in grey on black, not
    // zero bytes.
    EXPECT_EQ(test::char_at(cells, 55, 79), ' ');
    EXPECT_EQ(test::attribute_at(cells, 55, 79), 0x07);
  }
  const Bytes screen =
      import_text(Bytes{'{', '}', 'x'}, TextFormat::kMarkup, ItemKind::kTextScreen, 4000);
  EXPECT_EQ(screen.size(), 4000u);
}

TEST(TextImport, RefusesTextThatDoesNotFitItsSlot) {
  std::string long_ansi;
  // The 26th x lands one row below a 25-row screen.
  for (int i = 0; i < 26; ++i) long_ansi += "x\r\n";
  // Raw cells for a text screen must be exactly 4000 bytes: 24 whole rows are refused, where a
  // short article would be padded. Markup rows count from 0, so @at 25 is row 26.
  const struct {
    Bytes source;
    TextFormat format;
    ItemKind kind;
    const char* message;
  } kCases[] = {
      {Bytes(161), TextFormat::kCells, ItemKind::kArticle,
       "raw cells must be whole rows of 160 bytes, the file has 161 bytes"},
      {Bytes(57 * 160), TextFormat::kCells, ItemKind::kArticle,
       "the article has 57 rows, its slot holds 56: 1 row too many"},
      {Bytes(3840), TextFormat::kCells, ItemKind::kTextScreen,
       "a text screen is 4000 bytes of raw cells, the file has 3840"},
      {Bytes(long_ansi.begin(), long_ansi.end()), TextFormat::kAnsi, ItemKind::kTextScreen,
       "the text runs past row 25, the last its slot holds: it reaches row 26"},
      {Bytes{'@', 'a', 't', ' ', '2', '5', ' ', '0', ' ', 'x'}, TextFormat::kMarkup,
       ItemKind::kTextScreen,
       "line 1: the text runs past the last row of the page (25 rows): it reaches row 26"},
  };
  for (const auto& c : kCases) {
    try {
      import_text(c.source, c.format, c.kind,
                  c.kind == ItemKind::kTextScreen ? 4000 : kArticleSlot);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ImportError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace zeb4::tool
