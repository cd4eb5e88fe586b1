/*
 * Turns rows of 80 character and attribute pairs into ANSI text, with a colour sequence at each
 * row's start and wherever the attribute changes.
 */
#include "zeb4-tool/ansi_export.h"

#include <string>

namespace zeb4::tool {

namespace {

constexpr size_t kRowBytes = 160;
// Swaps bits 0 and 2, so VGA blue 1 becomes ANSI 4.
constexpr uint8_t kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool acted_on(uint8_t code) {
  return code == 0x0A || code == 0x0D || code == 0x1B || code == 0x1A || code == 0x09 ||
         code == 0x08;
}

}  // namespace

Bytes export_ansi(ByteView cells) {
  std::string out;
  out.reserve(cells.size() * 2);
  // A trailing partial row is dropped.
  for (size_t row = 0; row + kRowBytes <= cells.size(); row += kRowBytes) {
    int last = -1;  // no colour set on this line yet
    for (size_t at = row; at < row + kRowBytes; at += 2) {
      const uint8_t attribute = cells[at + 1];
      if (attribute != last) {
        // The leading 0 clears bold and blink left by earlier cells; attribute 0x1E gives
        // 0;1;33;44.
        out += "\x1b[0";
        if (attribute & 0x08) out += ";1";
        if (attribute & 0x80) out += ";5";
        out += ";3" + std::to_string(kVgaToAnsi[attribute & 7]);
        out += ";4" + std::to_string(kVgaToAnsi[attribute >> 4 & 7]) + "m";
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
