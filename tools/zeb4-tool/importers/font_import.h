// The font importer: PSF 1 and 2 (plain or gzip-compressed) to the reader's
// 8x16 font of 256 code page 437 glyphs. Pure functions of their input,
// except the table row's import, which reads the offset file beside the font.
#pragma once

#include <cstdint>
#include <string>

#include "zeb4-tool/common/bytes.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

inline constexpr int kCellRows = 16;

struct FontImport {
  Bytes bytes;           // 4096: glyph n at 16 * n, top row first, bit 7 leftmost
  int glyph_rows = 0;    // the source's glyph height
  int drawn = 0;         // block elements, shades and box lines drawn, not the font's
  int from_adapter = 0;  // other codes the font lacked, taken from the adapter's 8x16 font
};

// Glyphs must be 8 pixels wide and 8 to 16 rows high; each goes into its
// cell from row top_row on. With a Unicode table the glyph of each code page
// 437 character is looked up through it; without one, glyph n is code n.
// Every glyph the font has for a code is kept. Block elements and shades it
// lacks, or of glyphs shorter than the cell, are drawn over the whole cell,
// as they are geometric and must join cell to cell; double box lines the
// font lacks or maps to its single ones are drawn double. Throws ImportError.
FontImport import_font(ByteView psf, int top_row);

// The offset file's number (the row where glyphs start); throws ImportError.
int parse_font_offset(std::string_view text);

// The container's font as a PSF 1 file of 256 8x16 glyphs, no Unicode table.
Bytes export_font(ByteView font);

// The font row of the importer table: the source and the optional offset
// file beside it (NAME.offset).
ImportedItem import_font_item(const ImportSource& source);
std::vector<ExtractedPart> extract_font(ByteView font);
std::string describe_font(ByteView font);

}  // namespace zeb4::tool
