/*
 * Turns one source into exactly the rows its slot holds. Raw cells are checked here and copied,
 * while ANSI art and markup go to their importers with the row limit; all three then share the
 * same padding step.
 */
#include "zeb4-tool/text_import.h"

#include <string>

#include "zeb4-tool/ansi_import.h"
#include "zeb4-tool/markup_import.h"

namespace zeb4::tool {

Bytes blank_rows(uint32_t rows, uint8_t attribute) {
  Bytes cells(size_t{rows} * kRowBytes);
  // A cell is two bytes, character then attribute, hence the step of 2.
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = kSpace;
    cells[i + 1] = attribute;
  }
  return cells;
}

Bytes import_text(ByteView source, TextFormat format, control::ItemKind kind, uint32_t slot_bytes,
                  uint32_t* padding_rows) {
  const uint32_t slot_rows = slot_bytes / kRowBytes;
  const bool screen = kind == control::ItemKind::kTextScreen;
  Bytes cells;
  switch (format) {
    case TextFormat::kCells:
      if (source.size() % kRowBytes != 0) {
        throw ImportError("raw cells must be whole rows of 160 bytes, the file has " +
                          std::to_string(source.size()) + " bytes");
      }
      // Raw screens must match the slot exactly, whereas a shorter raw article passes and is
      // padded below.
      if (screen && source.size() != slot_bytes) {
        throw ImportError("a text screen is 4000 bytes of raw cells, the file has " +
                          std::to_string(source.size()));
      }
      if (source.size() > slot_bytes) {
        throw ImportError("the article has " + std::to_string(source.size() / kRowBytes) +
                          " rows, its slot holds " + std::to_string(slot_rows));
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
  // The subtraction is unsigned, so cells must not exceed slot_rows here. A 4000-byte slot has 25
  // rows, so a 20-row page gets 5 blank ones.
  const uint32_t missing_rows = slot_rows - static_cast<uint32_t>(cells.size() / kRowBytes);
  if (padding_rows) *padding_rows = missing_rows;
  const Bytes padding = blank_rows(missing_rows);
  cells.insert(cells.end(), padding.begin(), padding.end());
  return cells;
}

}  // namespace zeb4::tool
