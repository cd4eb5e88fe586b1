// Bitmap fonts for the pictures' lettering, read from Debian's console fonts
// (PSF 1 or 2, gzip-compressed) and looked up through their Unicode tables.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zeb4::picgen {

struct BitmapFont {
  int width = 0, height = 0, row_bytes = 0;
  std::vector<uint8_t> glyphs;      // glyph n at n x height x row_bytes
  std::map<uint32_t, int> by_code;  // Unicode code point -> glyph
  bool pixel(char c, int x, int y) const;
};

// Loads /usr/share/consolefonts/NAME; throws std::runtime_error when it cannot.
const BitmapFont& console_font(const std::string& name);

}  // namespace zeb4::picgen
