// zeb4-fontgen: writes the adapter's ROM fonts (8x16 and 8x14, code page 437)
// as a C++ source file, taken from console fonts through their Unicode
// tables. A code the first font lacks, or only stands in for (a double box
// line drawn as its single twin), comes from the drawn block elements
// and shades, then from the further fonts in order; a code no font has fails
// the run.
//
//   zeb4-fontgen OUTPUT.cpp [--verbose] --font16 FONT.psf.gz [MORE...] --font14 FONT.psf.gz
//   [MORE...]
#include <zlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cp437.h"
#include "shared/box_drawing.h"

namespace zeb4::fontgen {
namespace {

bool verbose = false;  // --verbose: say where each borrowed or drawn glyph came from

struct Font {
  std::string path;
  int height = 0;
  std::vector<std::vector<uint8_t>> glyphs;  // one byte per row (8 dots wide)
  std::map<char32_t, int> by_code_point;
  std::array<bool, 256> stand_in{};  // box-drawing codes drawn as a simpler twin (═ as ─)
};

using Glyph = std::vector<uint8_t>;

std::vector<uint8_t> read_gzip(const std::string& path) {
  if (!std::filesystem::exists(path))
    throw std::runtime_error("missing console font " + path +
                             " (install the Debian package console-setup-linux)");
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  const bool failed = n < 0;
  gzclose(file);
  if (failed) throw std::runtime_error("cannot decompress " + path);
  return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
         uint32_t(d[at + 3]) << 24;
}

// One code point from UTF-8 at `at`, advancing it.
char32_t utf8(const std::vector<uint8_t>& d, size_t& at) {
  const uint8_t b = d[at++];
  int extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
  char32_t cp = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0f : extra == 1 ? b & 0x1f : b;
  for (; extra > 0 && at < d.size(); --extra) cp = cp << 6 | (d[at++] & 0x3f);
  return cp;
}

Font load_font(const std::string& path) {
  const std::vector<uint8_t> d = read_gzip(path);
  Font font;
  font.path = path;
  size_t glyph_offset = 0, table_offset = 0;
  int count = 0, bytes_per_glyph = 0;
  bool psf2 = false, has_table = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const uint8_t mode = d[2];
    count = mode & 0x01 ? 512 : 256;
    has_table = mode & 0x06;
    bytes_per_glyph = font.height = d[3];
    glyph_offset = 4;
  } else if (d.size() >= 32 && le32(d, 0) == 0x864ab572) {
    psf2 = true;
    glyph_offset = le32(d, 8);
    has_table = le32(d, 12) & 1;
    count = int(le32(d, 16));
    bytes_per_glyph = int(le32(d, 20));
    font.height = int(le32(d, 24));
    if (le32(d, 28) != 8) throw std::runtime_error(path + ": glyphs are not 8 dots wide");
  } else {
    throw std::runtime_error(path + ": not a PSF font");
  }
  table_offset = glyph_offset + size_t(count) * size_t(bytes_per_glyph);
  if (table_offset > d.size() || bytes_per_glyph < font.height)
    throw std::runtime_error(path + ": truncated font");
  if (!has_table) throw std::runtime_error(path + ": no Unicode table");
  for (int g = 0; g < count; ++g) {
    const auto* p = d.data() + glyph_offset + size_t(g) * size_t(bytes_per_glyph);
    font.glyphs.emplace_back(p, p + font.height);
  }
  // The table lists, per glyph, its code points, then sequences, then an end mark.
  size_t at = table_offset;
  for (int g = 0; g < count && at < d.size(); ++g) {
    bool in_sequence = false;
    while (at < d.size()) {
      if (psf2) {
        if (d[at] == 0xff) {
          ++at;
          break;
        }
        if (d[at] == 0xfe) {
          ++at;
          in_sequence = true;
          continue;
        }
        const char32_t cp = utf8(d, at);
        if (!in_sequence) font.by_code_point.emplace(cp, g);
      } else {
        if (at + 1 >= d.size()) {
          at = d.size();
          break;
        }
        const char32_t cp = char32_t(d[at] | d[at + 1] << 8);
        at += 2;
        if (cp == 0xffff) break;
        if (cp == 0xfffe) {
          in_sequence = true;
          continue;
        }
        if (!in_sequence) font.by_code_point.emplace(cp, g);
      }
    }
  }
  font.stand_in = box_drawing::stand_ins([&](unsigned code) -> std::optional<int> {
    const auto it = font.by_code_point.find(kCp437[code]);
    if (it == font.by_code_point.end()) return std::nullopt;
    return it->second;
  });
  return font;
}

bool is_empty(const Glyph& g) {
  for (uint8_t row : g)
    if (row) return false;
  return true;
}

std::optional<Glyph> find(const Font& font, uint8_t code, bool alternatives) {
  if (font.stand_in[code]) return std::nullopt;
  const char32_t cp = kCp437[code];
  auto take = [&](char32_t c) -> std::optional<Glyph> {
    const auto it = font.by_code_point.find(c);
    if (it == font.by_code_point.end() || is_empty(font.glyphs[it->second])) return std::nullopt;
    return font.glyphs[it->second];
  };
  if (!alternatives) return take(cp);
  for (const auto& [code_point, alternative] : kAlternatives)
    if (code_point == cp)
      if (auto g = take(alternative)) return g;
  return std::nullopt;
}

// Block elements, shades and the two pointers are geometry: drawn for any
// height. The pointers are triangles around the middle row, 7 dots wide there.
std::optional<Glyph> draw(uint8_t code, int height) {
  Glyph g(size_t(height), 0);
  const int middle = height / 2 - 1;
  const int reach = height / 2 - 3;
  for (int row = 0; row < height; ++row) {
    const int distance = row > middle ? row - middle : middle - row;
    const int width = distance > reach ? 0 : distance == 0 ? 7 : reach + 1 - distance;
    const bool even = row % 2 == 0;
    uint8_t& r = g[size_t(row)];
    switch (code) {
      case 0xb0:
        r = even ? 0x22 : 0x88;
        break;  // light shade
      case 0xb1:
        r = even ? 0x55 : 0xaa;
        break;  // medium shade
      case 0xb2:
        r = even ? 0xdd : 0x77;
        break;  // dark shade
      case 0x10:
        r = uint8_t(0xff << (8 - width));
        break;  // right pointer
      case 0x11:
        r = uint8_t(((1 << width) - 1) << 1);
        break;  // left pointer
      case 0xdb:
        r = 0xff;
        break;  // full block
      case 0xdc:
        r = row >= height / 2 ? 0xff : 0x00;
        break;  // lower half
      case 0xdd:
        r = 0xf0;
        break;  // left half
      case 0xde:
        r = 0x0f;
        break;  // right half
      case 0xdf:
        r = row < height / 2 ? 0xff : 0x00;
        break;  // upper half
      default:
        return std::nullopt;
    }
  }
  return g;
}

// The 256 glyphs of one height, code by code.
std::vector<Glyph> build(const std::vector<Font>& fonts, int height) {
  std::vector<Glyph> result;
  std::vector<int> box_codes_lacking;
  std::string missing;
  for (int code = 0; code < 256; ++code) {
    const char32_t cp = kCp437[size_t(code)];
    std::optional<Glyph> glyph;
    if (cp == 0x0000 || cp == 0x0020 || cp == 0x00a0) glyph = Glyph(size_t(height), 0);
    if (!glyph) glyph = find(fonts.front(), uint8_t(code), false);
    if (!glyph) {
      glyph = draw(uint8_t(code), height);
      if (glyph && verbose) std::printf("zeb4-fontgen: 8x%d %02Xh drawn\n", height, code);
    }
    // The exact code point in any font beats a stand-in from the first.
    for (int pass = 0; pass < 2; ++pass)
      for (size_t f = pass == 0 ? 1 : 0; !glyph && f < fonts.size(); ++f) {
        glyph = find(fonts[f], uint8_t(code), pass == 1);
        if (glyph && verbose)
          std::printf("zeb4-fontgen: 8x%d %02Xh from %s%s\n", height, code, fonts[f].path.c_str(),
                      pass == 1 ? " (alternative code point)" : "");
      }
    if (!glyph && box_drawing::is_box_drawing(unsigned(code))) {
      box_codes_lacking.push_back(code);
    } else if (!glyph) {
      char text[16];
      std::snprintf(text, sizeof text, " %02Xh", code);
      missing += text;
    }
    result.push_back(glyph.value_or(Glyph(size_t(height), 0)));
  }
  // Box-drawing codes no font has are drawn with the lines of those found.
  if (!box_codes_lacking.empty()) {
    const auto lines = box_drawing::find_lines(result[box_drawing::kHorizontal].data(),
                                               result[box_drawing::kVertical].data(),
                                               result[box_drawing::kDoubleHorizontal].data(),
                                               result[box_drawing::kDoubleVertical].data(), height);
    if (!lines) throw std::runtime_error("the fonts' box-drawing lines are not clean bands");
    for (const int code : box_codes_lacking) {
      result[size_t(code)] = box_drawing::draw(unsigned(code), *lines, height);
      if (verbose) std::printf("zeb4-fontgen: 8x%d %02Xh drawn from the lines\n", height, code);
    }
  }
  if (!missing.empty())
    throw std::runtime_error("no font has a glyph for 8x" + std::to_string(height) + " codes" +
                             missing);
  return result;
}

void write_font(std::ofstream& out, const char* name, const std::vector<Glyph>& glyphs,
                int height) {
  out << "const std::array<uint8_t, 256 * " << height << ">& " << name << "() {\n"
      << "  static constexpr std::array<uint8_t, 256 * " << height << "> kGlyphs = {\n";
  char line[160];
  for (size_t code = 0; code < glyphs.size(); ++code) {
    std::string row = "     ";
    for (uint8_t b : glyphs[code]) {
      std::snprintf(line, sizeof line, " 0x%02x,", b);
      row += line;
    }
    std::snprintf(line, sizeof line, "  // %02zXh\n", code);
    out << row << line;
  }
  out << "  };\n  return kGlyphs;\n}\n\n";
}

std::vector<Font> load_fonts(const std::vector<std::string>& paths, int height) {
  std::vector<Font> fonts;
  for (const auto& path : paths) {
    fonts.push_back(load_font(path));
    if (fonts.back().height != height)
      throw std::runtime_error(path + ": glyphs are not " + std::to_string(height) + " rows high");
  }
  if (fonts.empty()) throw std::runtime_error("no font given for 8x" + std::to_string(height));
  return fonts;
}

int run(int argc, char** argv) {
  if (argc < 2)
    throw std::runtime_error("usage: zeb4-fontgen OUTPUT --font16 FONT... --font14 FONT...");
  const std::filesystem::path output = argv[1];
  std::vector<std::string> paths16, paths14;
  std::vector<std::string>* current = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--verbose")
      verbose = true;
    else if (arg == "--font16")
      current = &paths16;
    else if (arg == "--font14")
      current = &paths14;
    else if (current)
      current->push_back(arg);
    else
      throw std::runtime_error("unexpected argument " + arg);
  }
  const auto glyphs16 = build(load_fonts(paths16, 16), 16);
  const auto glyphs14 = build(load_fonts(paths14, 14), 14);

  const std::filesystem::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary);
    out << "// Generated by zeb4-fontgen from the console fonts; do not edit.\n"
           "#include \"platform/vga_render.h\"\n\n"
           "namespace zeb4::platform {\n\n";
    write_font(out, "rom_font_8x16", glyphs16, 16);
    write_font(out, "rom_font_8x14", glyphs14, 14);
    out << "}  // namespace zeb4::platform\n";
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, output);
  return 0;
}

}  // namespace
}  // namespace zeb4::fontgen

int main(int argc, char** argv) {
  try {
    return zeb4::fontgen::run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zeb4-fontgen: %s\n", e.what());
    return 1;
  }
}
