/*
 * Makes one text line per catalogue row: name, importer, offset, length, room, use, and what the
 * importer says of the slot's bytes. A container of the wrong size is still listed, with a note
 * for each slot that it cuts short.
 */
#include <cstdio>
#include <string>

#include "zeb4-tool/container/container.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

namespace {

// What a slot holds at most, as an author counts it.
std::string room_of(const control::CatalogueRow& row) {
  // Text slots are counted in rows: a length of twice kRowBytes gives "2 rows", and exactly one
  // gives "1 row".
  switch (row.kind) {
    case control::ItemKind::kModule:
      return std::to_string(row.length) + " bytes";
    case control::ItemKind::kArticle:
    case control::ItemKind::kTextScreen:
    case control::ItemKind::kBlankRow: {
      const uint32_t rows = row.length / control::kRowBytes;
      return std::to_string(rows) + (rows == 1 ? " row" : " rows");
    }
    case control::ItemKind::kPicture:
      return "640x480";
    case control::ItemKind::kFont:
      return "256 8x16";
  }
  return {};
}

}  // namespace

std::vector<std::string> list_container(ByteView container) {
  std::vector<std::string> lines;
  for (const auto& row : control::kCatalogue) {
    const Importer& importer = importer_for(row.kind);
    // The bounds test comes before subspan, so a describe call gets a complete slot.
    std::string what = row.offset + row.length <= container.size()
                           ? importer.describe(container.subspan(row.offset, row.length))
                           : "missing: the file ends at " + std::to_string(container.size());
    char head[192];
    // The string views are printed with an explicit length, as they need not end in a zero byte.
    // The minimum widths add up to 102 characters, within head; the description is appended
    // afterwards and can be of any length.
    std::snprintf(head, sizeof head, "%-12.*s %-11.*s %9u %7u  %-11s  %-44.*s ",
                  static_cast<int>(row.name.size()), row.name.data(),
                  static_cast<int>(importer.name.size()), importer.name.data(), row.offset,
                  row.length, room_of(row).c_str(), static_cast<int>(row.use.size()),
                  row.use.data());
    lines.push_back(head + what);
  }
  return lines;
}

}  // namespace zeb4::tool
