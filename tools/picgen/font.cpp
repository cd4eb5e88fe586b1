/*
 * Turns a gzip-compressed PSF console font into glyph bitmaps plus a map from code point to glyph,
 * and tests single pixels in it. console_font reads and parses a font on its first request, then
 * serves it from a cache. Both PSF versions end up in one row layout, so pixel need not know the
 * format.
 */
#include "font.h"

#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace zeb4::picgen {
namespace {

constexpr uint8_t kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;
constexpr uint8_t kPsf1Has512 = 0x01, kPsf1HasTable = 0x02;
constexpr uint32_t kPsf2Magic = 0x864ab572, kPsf2HasTable = 0x01;

std::vector<uint8_t> read_gzip(const std::string& path) {
  std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t buffer[8192];
  for (int n; (n = gzread(file.get(), buffer, sizeof buffer)) > 0;) {
    data.insert(data.end(), buffer, buffer + n);
  }
  return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  // The caller must make sure that at + 3 is inside the data. The top byte is widened before its
  // shift, since a plain int would overflow from 0x80 up.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

BitmapFont parse(const std::vector<uint8_t>& d, const std::string& path) {
  BitmapFont font;
  size_t glyph_start = 0, count = 0, table = 0;
  bool utf8 = false, has_table = false;
  if (d.size() > 4 && d[0] == kPsf1Magic0 && d[1] == kPsf1Magic1) {
    font.width = 8;
    font.height = d[3];
    font.row_bytes = 1;
    count = d[2] & kPsf1Has512 ? 512 : 256;
    has_table = d[2] & kPsf1HasTable;
    glyph_start = 4;
  } else if (d.size() > 32 && le32(d, 0) == kPsf2Magic) {
    glyph_start = le32(d, 8);
    has_table = le32(d, 12) & kPsf2HasTable;
    count = le32(d, 16);
    font.height = static_cast<int>(le32(d, 24));
    font.width = static_cast<int>(le32(d, 28));
    font.row_bytes = (font.width + 7) / 8;
    utf8 = true;
  } else {
    throw std::runtime_error(path + " is not a PSF font");
  }
  const size_t glyph_bytes = static_cast<size_t>(font.height) * font.row_bytes;
  // 256 glyphs of 16 bytes after a 4-byte header put the table at 4100.
  table = glyph_start + count * glyph_bytes;
  if (table > d.size()) throw std::runtime_error(path + " is cut short");
  font.glyphs.assign(d.begin() + static_cast<long>(glyph_start),
                     d.begin() + static_cast<long>(table));
  if (!has_table) {
    for (size_t i = 0; i < count; ++i) font.by_code[static_cast<uint32_t>(i)] = static_cast<int>(i);
    return font;
  }
  // Code points are listed glyph by glyph, and a terminator moves on to the next glyph. A code
  // point listed twice keeps its first glyph, as emplace does not overwrite.
  size_t glyph = 0, p = table;
  while (glyph < count && p < d.size()) {
    if (!utf8) {
      if (p + 1 >= d.size()) break;
      const uint32_t u = d[p] | d[p + 1] << 8;
      p += 2;
      if (u == 0xFFFF)
        ++glyph;
      else if (u != 0xFFFE)
        font.by_code.emplace(u, static_cast<int>(glyph));
      continue;
    }
    const uint8_t b = d[p];
    if (b == 0xFF) {
      ++glyph, ++p;
      continue;
    }
    if (b == 0xFE) {
      ++p;
      continue;
    }
    // The bytes 0xC3 0xA9 give length 2, then 0xC3 & 0x1F = 3, then 3 * 64 + 0x29 = 0xE9.
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t u = length == 1 ? b : b & (0x7F >> length);
    for (int i = 1; i < length && p + i < d.size(); ++i) u = u << 6 | (d[p + i] & 0x3F);
    font.by_code.emplace(u, static_cast<int>(glyph));
    p += length;
  }
  return font;
}

}  // namespace

bool BitmapFont::pixel(char c, int x, int y) const {
  const auto found = by_code.find(static_cast<unsigned char>(c));
  if (found == by_code.end() || x < 0 || y < 0 || x >= width || y >= height) return false;
  const size_t row = (static_cast<size_t>(found->second) * height + y) * row_bytes;
  // The high bit is the leftmost pixel: x = 10 tests 0x20 in the row's second byte.
  return glyphs[row + x / 8] & (0x80 >> (x % 8));
}

const BitmapFont& console_font(const std::string& name) {
  static std::map<std::string, BitmapFont> loaded;
  auto found = loaded.find(name);
  if (found == loaded.end()) {
    const std::string path = "/usr/share/consolefonts/" + name;
    // A failed load throws before anything is stored, so a later call tries again. Map nodes stay
    // put, so references handed out earlier survive further loads.
    found = loaded.emplace(name, parse(read_gzip(path), path)).first;
  }
  return found->second;
}

}  // namespace zeb4::picgen
