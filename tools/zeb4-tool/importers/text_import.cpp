/*
 * Turns article and screen sources into text cells that fill their slot exactly, and turns cells
 * back into files or a one-line description. The file extension picks the format; raw cells are
 * checked and copied here, while ANSI and markup go to their own importers. All three then share
 * the same padding with blank rows at the end. The blank catalogue row is made and checked here
 * too.
 */
#include "zeb4-tool/importers/text_import.h"

#include <stdexcept>
#include <string>

#include "zeb4-tool/common/cp437.h"
#include "zeb4-tool/importers/ansi_export.h"
#include "zeb4-tool/importers/ansi_import.h"
#include "zeb4-tool/importers/markup_import.h"

namespace zeb4::tool {

Bytes blank_rows(uint32_t rows, uint8_t attribute) {
  Bytes cells(size_t{rows} * kRowBytes);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = kSpace;
    cells[i + 1] = attribute;
  }
  return cells;
}

// An 800-byte slot has 5 rows, so a 480-byte article of raw cells keeps its 3 rows and gets 2
// blank ones, with *padding_rows set to 2.
Bytes import_text(ByteView source, TextFormat format, control::ItemKind kind, uint32_t slot_bytes,
                  uint32_t* padding_rows) {
  const uint32_t slot_rows = slot_bytes / kRowBytes;
  const bool screen = kind == control::ItemKind::kTextScreen;
  Bytes cells;
  switch (format) {
    case TextFormat::kCells:
      // Whole rows are required first, which makes the row counts in the later messages exact.
      if (source.size() % kRowBytes != 0) {
        throw ImportError("raw cells must be whole rows of 160 bytes, the file has " +
                          std::to_string(source.size()) + " bytes");
      }
      // Raw cells for a screen must match the slot, while a shorter article passes and is padded
      // below.
      if (screen && source.size() != slot_bytes) {
        throw ImportError("a text screen is 4000 bytes of raw cells, the file has " +
                          std::to_string(source.size()));
      }
      if (source.size() > slot_bytes) {
        throw ImportError("the article has " + std::to_string(source.size() / kRowBytes) +
                          " rows, its slot holds " + std::to_string(slot_rows) + ": " +
                          std::to_string(source.size() / kRowBytes - slot_rows) +
                          (source.size() / kRowBytes - slot_rows == 1 ? " row" : " rows") +
                          " too many");
      }
      cells.assign(source.begin(), source.end());
      break;
    case TextFormat::kAnsi:
      cells = import_ansi(source, slot_rows);
      break;
    case TextFormat::kMarkup:
      cells = import_markup(
          std::string_view(reinterpret_cast<const char*>(source.data()), source.size()), slot_rows);
      break;
  }
  // The subtraction is unsigned and needs cells to have no more rows than the slot. Raw cells were
  // checked above; the other importers receive slot_rows as their limit.
  const uint32_t missing_rows = slot_rows - static_cast<uint32_t>(cells.size() / kRowBytes);
  if (padding_rows) *padding_rows = missing_rows;
  const Bytes padding = blank_rows(missing_rows);
  cells.insert(cells.end(), padding.begin(), padding.end());
  return cells;
}

namespace {

constexpr size_t kFirstWords = 40;
constexpr uint8_t kFirstFrameCode = 0xB0;  // shades, box drawing and blocks: B0h-DFh
constexpr uint8_t kLastFrameCode = 0xDF;

// The comparison is exact, including upper and lower case. An extension that is not in the table
// is read as markup.
TextFormat text_format(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  for (const auto& e : kTextExtensions) {
    if (e.extension == extension) return e.format;
  }
  return TextFormat::kMarkup;
}

// If a format has several extensions, the first in the table wins. A format with none is a
// programming error, hence logic_error and not ImportError.
std::string_view extension_of(TextFormat format) {
  for (const auto& e : kTextExtensions) {
    if (e.format == format) return e.extension;
  }
  throw std::logic_error("a text format without an extension");
}

// Codes 0 and FFh show as empty cells like the space. The attribute is not looked at, so a space
// on a coloured background is blank too.
bool blank_cell(uint8_t code) {
  return code == kSpace || code == 0 || code == kNoBreakSpace;
}

// The first letters of the text, blanks collapsed, as UTF-8.
std::string first_words(ByteView cells) {
  std::string words;
  size_t count = 0;
  bool gap = false;
  for (size_t i = 0; i < cells.size() && count < kFirstWords; i += 2) {
    const uint8_t code = cells[i];
    // Box drawing and blocks frame the words; they are not words themselves.
    if (blank_cell(code) || (code >= kFirstFrameCode && code <= kLastFrameCode)) {
      // A gap is only remembered here and written before the next letter, so blanks at the start
      // or end add no space.
      gap = count > 0;
      continue;
    }
    // The separating space counts as a character, so a result can reach 41: at 39, a space and a
    // letter are both added before the loop tests the limit.
    if (gap) words += ' ', ++count, gap = false;
    append_utf8(words, cp437_to_unicode(code));
    ++count;
  }
  return words;
}

}  // namespace

// import_text reports the padding in rows; the item wants bytes, and the note gives the rows that
// came from the source.
ImportedItem import_text_item(const ImportSource& source) {
  uint32_t padding_rows = 0;
  ImportedItem item;
  item.bytes = import_text(source.bytes, text_format(source.path), source.row.kind,
                           source.row.length, &padding_rows);
  const uint32_t rows = source.row.length / kRowBytes;
  item.padding_bytes = size_t{padding_rows} * kRowBytes;
  item.note =
      std::to_string(rows - padding_rows) + " of " + std::to_string(rows) + " rows from the source";
  return item;
}

std::vector<std::string_view> text_extensions() {
  std::vector<std::string_view> extensions;
  for (const auto& e : kTextExtensions) extensions.push_back(e.extension);
  return extensions;
}

// The raw cells are an exact copy that import_text accepts unchanged; the ANSI file holds the same
// text in an editable form.
std::vector<ExtractedPart> extract_text(ByteView cells) {
  std::vector<ExtractedPart> files;
  files.push_back({extension_of(TextFormat::kCells), Bytes(cells.begin(), cells.end())});
  files.push_back({extension_of(TextFormat::kAnsi), export_ansi(cells)});
  return files;
}

std::string describe_text(ByteView cells) {
  size_t rows = cells.size() / kRowBytes;
  size_t used = rows;
  // Walks up from the last row and stops at the first that is not blank, so blank rows between
  // text count as used. Text ending in row 10 of 25 gives "25 rows (10 used)".
  while (used > 0) {
    const ByteView row = cells.subspan((used - 1) * kRowBytes, kRowBytes);
    bool blank = true;
    for (size_t i = 0; i < row.size(); i += 2) blank &= blank_cell(row[i]);
    if (!blank) break;
    --used;
  }
  return std::to_string(rows) + " rows (" + std::to_string(used) + " used): \"" +
         first_words(cells) + "\"";
}

ImportedItem make_blank_row(const ImportSource&) {
  return {blank_rows(1, kBlankRowAttribute), 0, "80 spaces, attribute 0Fh"};
}

// Stops at the first wrong cell; byte offset 6 is reported as cell 3.
std::vector<std::string> check_blank_row(const control::CatalogueRow&, ByteView cells) {
  for (size_t i = 0; i < cells.size(); i += 2) {
    if (cells[i] != kSpace || cells[i + 1] != kBlankRowAttribute) {
      return {"cell " + std::to_string(i / 2) + " is not a space with attribute 0Fh"};
    }
  }
  return {};
}

}  // namespace zeb4::tool
