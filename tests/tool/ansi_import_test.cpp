#include "zeb4-tool/importers/ansi_import.h"

#include <gtest/gtest.h>

#include <random>

#include "cells.h"
#include "zeb4-tool/importers/ansi_export.h"

namespace zeb4::tool {
namespace {

using test::attribute_at;
using test::char_at;
using test::row_text;

Bytes ansi(const std::string& text, uint32_t rows = 25) {
  return import_ansi(view_of(text), rows);
}

TEST(AnsiImport, ColoursBoldAndBlinkBecomeAttributeBits) {
  const Bytes cells = ansi("\x1b[1;31;44mA\x1b[5;32mB\x1b[0mC\x1b[22;36;47mD\x1b[mE\x1b[96mF");
  EXPECT_EQ(row_text(cells, 0), "ABCDEF");
  EXPECT_EQ(attribute_at(cells, 0, 0), 0x1C);  // bold red on blue
  EXPECT_EQ(attribute_at(cells, 0, 1), 0x9A);  // blink, bold green on blue
  EXPECT_EQ(attribute_at(cells, 0, 2), 0x07);
  EXPECT_EQ(attribute_at(cells, 0, 3), 0x73);  // cyan on white
  EXPECT_EQ(attribute_at(cells, 0, 4), 0x07);
  EXPECT_EQ(attribute_at(cells, 0, 5), 0x0B);  // bright cyan
}

TEST(AnsiImport, CursorMovementLineEndsAndWrap) {
  const Bytes cells =
      ansi("ab\r\ncd\x1b[3;10HX\x1b[2AY\x1b[5CZ\x1b[3DW\x1b[sQ\x1b[10;1H\x1b[uR\x08S\n" +
           std::string(81, '-') + "\r\n" + std::string(80, '=') + "\r\nend\t!");
  EXPECT_EQ(row_text(cells, 0),
            "ab        Y   WSZ");  // R replaced Q at the saved spot, then S after a backspace
  EXPECT_EQ(row_text(cells, 1), std::string(80, '-'));  // LF alone also returns to column 0
  EXPECT_EQ(row_text(cells, 2), "-        X");          // the 81st character wraps
  EXPECT_EQ(row_text(cells, 3), std::string(80, '='));
  EXPECT_EQ(row_text(cells, 4), "end     !");  // a full line and CR LF leave no empty row
  EXPECT_EQ(cells.size(), 5u * 160);
}

TEST(AnsiImport, IgnoresSauceAndWhatFollowsEndOfFile) {
  std::string sauce = "SAUCE00" + std::string(121, 'x');
  const Bytes cells = ansi(
      "hi\x1a"
      "junk that is not drawn" +
      sauce);
  EXPECT_EQ(cells.size(), 160u);
  EXPECT_EQ(row_text(cells, 0), "hi");
  const Bytes without_eof = ansi("hi" + sauce);
  EXPECT_EQ(row_text(without_eof, 0), "hi");
  // A comment block before the record goes with it.
  std::string with_comment = sauce;
  with_comment[104] = 1;
  const std::string commented = "hi" + std::string("COMNT") + std::string(64, 'c') + with_comment;
  EXPECT_EQ(row_text(ansi(commented), 0), "hi");
}

TEST(AnsiImport, RefusesTextBelowThePageButNotATrailingLineEnd) {
  std::string page;
  for (int row = 0; row < 25; ++row) page += "row\r\n";
  EXPECT_EQ(ansi(page).size(), 25u * 160);
  try {
    ansi(page + "x");
    ADD_FAILURE();
  } catch (const ImportError& e) {
    EXPECT_STREQ(e.what(), "the text runs past row 25, the last its slot holds: it reaches row 26");
  }
  EXPECT_THROW(ansi("\x1b[30;1Hx"), ImportError);
}

TEST(AnsiExport, ImportsBackToTheSameCells) {
  std::mt19937 random(7);
  Bytes cells(12 * 160);
  for (size_t i = 0; i < cells.size(); i += 2) {
    do cells[i] = static_cast<uint8_t>(random());
    while (cells[i] == 0x0A || cells[i] == 0x0D || cells[i] == 0x1A || cells[i] == 0x1B ||
           cells[i] == 0x09 || cells[i] == 0x08);
    cells[i + 1] = static_cast<uint8_t>(random());
  }
  EXPECT_TRUE(import_ansi(export_ansi(cells), 12) == cells);
}

}  // namespace
}  // namespace zeb4::tool
