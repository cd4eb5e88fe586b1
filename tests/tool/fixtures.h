// Small generated inputs for the tool's tests and benchmark: modules, PNGs,
// PSF fonts and a complete content folder.
#pragma once

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "control/catalogue.h"
#include "zeb4-tool/common/bytes.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/importers/picture_import.h"

namespace zeb4::tool::test {

// Lengths are given in bytes but stored as 16-bit counts of words, so a sample holds at most
// 131070 bytes. With an odd length the header would name one byte less than the data that
// make_module appends.
struct TestSample {
  uint32_t length = 0;  // bytes, even
  uint8_t volume = 64;
  uint32_t loop_start = 0, loop_length = 0;  // bytes
  uint8_t fill = 0x11;                       // every data byte
};

// A module with the given samples; patterns filled with a recognisable byte.
// fifteen: the 15-sample layout (no signature).
inline Bytes make_module(const std::vector<TestSample>& samples, int patterns, bool fifteen = false,
                         uint8_t song_length = 1) {
  const size_t records = fifteen ? 15 : 31;
  // Both sizes follow from the layout: 20 title bytes, 30 for each record, 2 for song length and
  // the byte after it, 128 orders, and the signature. That is 20 + 930 + 2 + 128 + 4 = 1084, or 20
  // + 450 + 2 + 128 = 600 without a signature.
  const size_t header = fifteen ? 600 : 1084;
  const size_t song = fifteen ? 470 : 950;
  Bytes out(header, 0);
  const std::string title = "test module";
  std::copy(title.begin(), title.end(), out.begin());
  // Samples beyond the record count get no record, yet their data is still appended below. Callers
  // must not pass more than 15 or 31.
  for (size_t k = 0; k < samples.size() && k < records; ++k) {
    const size_t at = 20 + 30 * k;
    out[at] = static_cast<uint8_t>('a' + k);
    // Multi-byte fields are big-endian and count words: 2000 bytes are stored as 1000.
    write_be16(out, at + 22, static_cast<uint16_t>(samples[k].length / 2));
    out[at + 25] = samples[k].volume;
    write_be16(out, at + 26, static_cast<uint16_t>(samples[k].loop_start / 2));
    write_be16(out, at + 28, static_cast<uint16_t>(samples[k].loop_length / 2));
  }
  out[song] = song_length;
  out[song + 1] = 127;
  // Position i plays pattern i, so the highest entry tells a reader how many patterns are stored,
  // even when song_length is smaller. The table has room for 128.
  for (int i = 0; i < patterns; ++i)
    out[song + 2 + static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  if (!fifteen) std::copy_n("M.K.", 4, out.begin() + 1080);
  // A pattern is 64 rows of 4 channels with 4 bytes each. Pattern 0 is filled with 40h, pattern 1
  // with 41h, so a pattern that is moved or lost shows.
  for (int p = 0; p < patterns; ++p) out.insert(out.end(), 1024, static_cast<uint8_t>(0x40 + p));
  // Sample data follows the last pattern in the order of the records, without gaps.
  for (const auto& sample : samples) out.insert(out.end(), sample.length, sample.fill);
  return out;
}

// A PNG written directly with libpng: 8-bit RGB, or palette with 4-bit indexes.
inline Bytes make_png(int width, int height, bool rgb, uint8_t seed = 0) {
  // Collects the encoded bytes. libpng hands its address back to the write callback through
  // png_get_io_ptr.
  struct Sink {
    Bytes out;
  } sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, and the caller then gets an empty result.
  // It has to be set up before the calls that can fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &sink,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* s = static_cast<Sink*>(png_get_io_ptr(p));
        s->out.insert(s->out.end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               rgb ? 8 : 4, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  // 15 * 17 = 255, so red climbs and green falls over the full range, which keeps the 16 entries
  // distinct. The seed shifts blue to tell pictures apart.
  for (int i = 0; i < 16; ++i) {
    palette[i] = {static_cast<png_byte>(i * 17), static_cast<png_byte>(255 - i * 17),
                  static_cast<png_byte>(i * 5 + seed)};
  }
  if (!rgb) png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  // Sized for three bytes a pixel. Palette rows use only the first half byte for each pixel of it.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (rgb) {
        row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(x + seed);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(y);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>((x ^ y) + seed);
      } else if (x % 2 == 0) {
        // One byte holds two pixels, the left one in the high half. It is written at even x and
        // covers x and x + 1, whose indexes come from different formulas.
        row[static_cast<size_t>(x) / 2] =
            static_cast<uint8_t>(((x / 8 + y / 8) % 16) << 4 | ((x / 8 + y / 4) % 16));
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return sink.out;
}

// Glyph n of the test fonts: every row holds n, the last row n ^ FFh.
inline uint8_t glyph_row(size_t n, int row, int rows) {
  // Glyph 41h has rows of 41h and a last row of BEh, so a wrong glyph height or a shifted row
  // cannot go unnoticed.
  return static_cast<uint8_t>(row == rows - 1 ? n ^ 0xFF : n);
}

// PSF 1 of 256 glyphs, height rows, optionally with a Unicode table that maps
// glyph n to the code page 437 character of code 255 - n.
inline Bytes make_psf1(int rows, bool table, char32_t (*to_unicode)(uint8_t) = nullptr) {
  // The third byte is the mode, where 02h announces the Unicode table, and the fourth is the glyph
  // height. At 16 rows without a table the file has 4 + 256 * 16 = 4100 bytes.
  Bytes out = {0x36, 0x04, static_cast<uint8_t>(table ? 0x02 : 0x00), static_cast<uint8_t>(rows)};
  for (size_t n = 0; n < 256; ++n) {
    for (int r = 0; r < rows; ++r) out.push_back(glyph_row(n, r, rows));
  }
  if (table) {
    for (size_t n = 0; n < 256; ++n) {
      // The order is reversed, glyph 0 standing for code 255, so a reader that ignores the table
      // puts glyphs in the wrong places. to_unicode must be given whenever table is true.
      const char32_t c = to_unicode(static_cast<uint8_t>(255 - n));
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
      // FFFFh closes the entry of each glyph. The characters before it are 16-bit little-endian,
      // so they must lie below 10000h.
      out.push_back(0xFF);
      out.push_back(0xFF);
    }
  }
  return out;
}

// PSF 2 header with the given glyph size, then 256 glyphs.
inline Bytes make_psf2(int width, int rows) {
  // Rows are rounded up to whole bytes: a width of 8 takes one byte, a width of 9 takes two.
  const uint32_t row_bytes = static_cast<uint32_t>((width + 7) / 8);
  // The header is eight 32-bit fields, hence its own size of 32. The zero after that size is the
  // flags field: no Unicode table follows the glyphs.
  const uint32_t fields[8] = {0x864AB572u,
                              0,
                              32,
                              0,
                              256,
                              row_bytes * static_cast<uint32_t>(rows),
                              static_cast<uint32_t>(rows),
                              static_cast<uint32_t>(width)};
  Bytes out;
  for (uint32_t field : fields) {
    // Low byte first, so the magic number comes out as 72 B5 4A 86.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(field >> (8 * i)));
  }
  for (size_t n = 0; n < 256; ++n) {
    for (int r = 0; r < rows; ++r) {
      for (uint32_t b = 0; b < row_bytes; ++b) out.push_back(glyph_row(n, r, rows));
    }
  }
  return out;
}

inline Bytes gzip(const Bytes& plain) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound is taken after the setup because it depends on it. With this much room a single
  // deflate call with Z_FINISH can complete the stream.
  Bytes out(deflateBound(&stream, static_cast<uLong>(plain.size())) + 32);
  stream.next_in = const_cast<Bytef*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // The buffer was sized for the worst case, so it is cut to the bytes produced.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  write_file(path, view_of(text));
}

// A complete content folder of small generated items, every kind and every
// source format represented: 15- and 31-sample modules, markup, ANSI and raw
// cells, indexed and RGB pictures, PSF 1 and gzip-compressed PSF 2 fonts.
// all_rgb: every picture true colour, so every one is quantised.
inline void write_content_folder(const std::filesystem::path& folder, bool all_rgb = false) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  int index = 0;
  for (const auto& row : control::kCatalogue) {
    const std::string name(row.name);
    const fs::path base = folder / name;
    // Counts from 1, and its remainders choose the source format. Reordering the catalogue
    // therefore changes which item gets which format, and with it texts that the list test
    // expects.
    ++index;
    switch (row.kind) {
      case control::ItemKind::kModule: {
        const bool fifteen = index == 2;
        // The pattern count varies from 2 to 4. The first sample has a loop of just one word, the
        // second a real one from byte 200 to 800 of 1000.
        write_file(fs::path(base) += ".mod",
                   make_module({{2000, 64, 0, 2, 0x21}, {1000, 40, 200, 600, 0x32}}, 2 + index % 3,
                               fifteen));
        break;
      }
      case control::ItemKind::kArticle:
      case control::ItemKind::kTextScreen:
        if (index % 3 == 0) {
          write_text(fs::path(base) += ".ans",
                     "\x1b[1;33m" + name + "\x1b[0m first words\r\n\x1b[44m blue \x1b[0m\r\n");
        } else if (index % 3 == 1) {
          write_text(fs::path(base) += ".txt",
                     "@center {yellow}" + name + "\n\nThe first paragraph of " + name +
                         ", with a few words that wrap, é and ░.\n@box Box\ninside\n@end\n");
        } else {
          // A screen must fill all 25 rows, 4000 bytes. An article may be shorter than its slot,
          // and ten rows are enough to show that.
          Bytes cells(row.kind == control::ItemKind::kTextScreen ? 4000 : 10 * 160, 0);
          for (size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = static_cast<uint8_t>('A' + i / 2 % 26);
            // The attribute runs through all 256 values and the letters through 26, so cells that
            // are shifted or dropped do not match.
            cells[i + 1] = static_cast<uint8_t>(i / 2 % 256);
          }
          write_file(fs::path(base) += ".bin", cells);
        }
        break;
      case control::ItemKind::kPicture:
        write_file(fs::path(base) += ".png",
                   make_png(640, 480, all_rgb || index % 4 == 0, static_cast<uint8_t>(index)));
        break;
      case control::ItemKind::kFont:
        // One font has no table and no compression, the other kind is compressed PSF 2 with an
        // offset file beside it.
        if (name == "normal") {
          write_file(fs::path(base) += ".psf", make_psf1(16, false));
        } else {
          write_file(fs::path(base) += ".psf.gz", gzip(make_psf2(8, 14)));
          write_text(fs::path(base) += ".offset", "1\n");
        }
        break;
      // No file is written for this slot, as the build fills it without a source.
      case control::ItemKind::kBlankRow:
        break;
    }
  }
}

}  // namespace zeb4::tool::test
