/*
 * Extracts a container by walking the catalogue and writing each item under its row's name, with
 * an extension for its format. Modules are copied as they are, pictures and fonts go through their
 * exporters, and the paths come back in the order written.
 */
#include <string>

#include "zeb4-tool/ansi_export.h"
#include "zeb4-tool/container.h"
#include "zeb4-tool/file_io.h"
#include "zeb4-tool/font_import.h"
#include "zeb4-tool/picture_import.h"

namespace zeb4::tool {

namespace fs = std::filesystem;
using control::ItemKind;

std::vector<fs::path> extract_container(ByteView container, const fs::path& folder) {
  // Checked before the folder is made, so a file of the wrong size creates nothing. It also lets
  // the loop cut slots without a bounds test.
  if (container.size() != control::kContainerBytes) {
    throw ImportError("the file is " + std::to_string(container.size()) +
                      " bytes, a container is 4,790,728");
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw ImportError(folder.string() + ": cannot create: " + error.message());

  std::vector<fs::path> written;
  const auto put = [&](const control::CatalogueRow& row, const char* extension, ByteView bytes) {
    const fs::path path = folder / (std::string(row.name) + extension);
    write_file(path, bytes);
    written.push_back(path);
  };
  for (const auto& row : control::kCatalogue) {
    const ByteView item = container.subspan(row.offset, row.length);
    switch (row.kind) {
      case ItemKind::kModule:
        put(row, ".mod", item);
        break;
      case ItemKind::kArticle:
      case ItemKind::kTextScreen:
        // Text comes out twice: the raw cells, and an ANSI export of the same cells.
        put(row, ".bin", item);
        put(row, ".ans", export_ansi(item));
        break;
      case ItemKind::kPicture:
        put(row, ".png", export_picture(item));
        break;
      case ItemKind::kFont:
        put(row, ".psf", export_font(item));
        break;
      case ItemKind::kBlankRow:
        break;  // the builder makes it
    }
  }
  return written;
}

}  // namespace zeb4::tool
