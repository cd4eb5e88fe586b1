// Text items (text screens and article blocks) from raw cells, ANSI art or
// markup, fitted to their catalogue slot.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "control/catalogue.h"
#include "zeb4-tool/common/bytes.h"
#include "zeb4-tool/importers/importer.h"
#include "zeb4-tool/importers/text_cells.h"

namespace zeb4::tool {

enum class TextFormat { kCells, kAnsi, kMarkup };

// A text item's file extensions and what each holds, in the order build
// tries them.
struct TextExtension {
  std::string_view extension;
  TextFormat format;
};
inline constexpr std::array<TextExtension, 3> kTextExtensions = {{
    {".bin", TextFormat::kCells},
    {".ans", TextFormat::kAnsi},
    {".txt", TextFormat::kMarkup},
}};
std::vector<std::string_view> text_extensions();

// The slot's bytes for one text item: a text screen (exactly 25 rows; shorter
// ANSI and markup pages are padded) or an article block (padded with blank
// rows to the slot, refused when longer). padding_rows, if given, receives
// the number of blank rows added. Throws ImportError.
Bytes import_text(ByteView source, TextFormat format, control::ItemKind kind, uint32_t slot_bytes,
                  uint32_t* padding_rows = nullptr);

// Rows of blank cells (space, attribute 07h).
Bytes blank_rows(uint32_t rows, uint8_t attribute = kDefaultAttribute);

// The text rows of the importer table (articles and text screens: the file's
// extension picks raw cells, ANSI art or markup) and the blank row the
// builder makes itself.
ImportedItem import_text_item(const ImportSource& source);
std::vector<ExtractedPart> extract_text(ByteView cells);  // .bin, and .ans beside it
std::string describe_text(ByteView cells);
ImportedItem make_blank_row(const ImportSource& source);
std::vector<std::string> check_blank_row(const control::CatalogueRow& row, ByteView cells);

}  // namespace zeb4::tool
