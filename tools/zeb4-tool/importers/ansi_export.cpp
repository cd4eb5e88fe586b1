/*
 * Turns rows of character and attribute cells into an ANSI stream, emitting a colour sequence only
 * where the attribute differs from that of the cell before. Each line sets its colours afresh, so
 * it can be moved or edited without depending on the line above, and the stream ends with a reset.
 */
#include "zeb4-tool/importers/ansi_export.h"

#include <string>

#include "zeb4-tool/importers/ansi_import.h"
#include "zeb4-tool/importers/text_cells.h"

namespace zeb4::tool {

namespace {

// Cells holding what an ANSI stream acts on are written as spaces.
bool acted_on(uint8_t code) {
  return code == kLineFeed || code == kCarriageReturn || code == kEscape || code == kEndOfFile ||
         code == kTab || code == kBackspace;
}

}  // namespace

Bytes export_ansi(ByteView cells) {
  std::string out;
  out.reserve(cells.size() * 2);
  // Bytes after the last complete row are dropped.
  for (size_t row = 0; row + kRowBytes <= cells.size(); row += kRowBytes) {
    int last = -1;  // no colour set on this line yet
    for (size_t at = row; at < row + kRowBytes; at += 2) {
      const uint8_t attribute = cells[at + 1];
      if (attribute != last) {
        // The leading 0 clears bold and blink from the previous sequence, so only the bits that
        // are set need a code.
        out += "\x1b[0";
        if (attribute & kBrightBit) out += ";1";
        if (attribute & kBlinkBit) out += ";5";
        out += ";3" + std::to_string(kAnsiVgaColour[attribute & 7]);
        out += ";4" + std::to_string(kAnsiVgaColour[attribute >> 4 & 7]) + "m";
        last = attribute;
      }
      out += static_cast<char>(acted_on(cells[at]) ? ' ' : cells[at]);
    }
    out += "\r\n";
  }
  out += "\x1b[0m";
  return Bytes(out.begin(), out.end());
}

}  // namespace zeb4::tool
