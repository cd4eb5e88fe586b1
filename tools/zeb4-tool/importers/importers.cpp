// The importer table: one row per kind of catalogue item.
#include <stdexcept>

#include "zeb4-tool/importers/font_import.h"
#include "zeb4-tool/importers/importer.h"
#include "zeb4-tool/importers/module_import.h"
#include "zeb4-tool/importers/picture_import.h"
#include "zeb4-tool/importers/text_import.h"

namespace zeb4::tool {

namespace {

using control::ItemKind;

// A limit bounds the source file that is read, not the slot its converted bytes go into.
constexpr uint64_t kLargestTextSourceBytes = 1u << 20;  // raw cells, ANSI art or markup
// 640 * 480 pixels of 8 bytes are 2,457,600 bytes uncompressed, so 16 MiB is more than six times
// the raw picture.
constexpr uint64_t kLargestPngBytes = 16u << 20;        // 640x480 at 16-bit RGBA is 2.4 MB
// An 8-pixel-wide glyph of 32 rows takes 32 bytes, so 65,536 of them fill 2 MiB and leave the
// other 2 MiB for the table.
constexpr uint64_t kLargestFontBytes = 4u << 20;        // 65,536 glyphs of 32 rows and a table

// Must stay above kImporters: objects of one source file are initialised from top to bottom, and
// the article and text screen rows copy this vector while the table is built.
const std::vector<std::string_view> kTextFileExtensions = text_extensions();

// clang-format off
const Importer kImporters[] = {
    {.kind = ItemKind::kModule, .name = "module", .extensions = {".mod"},
     .largest_source_bytes = kLargestModuleBytes, .source_is = "a module the reader can load",
     .own_thread = false, .import = import_module_item, .extract = extract_module,
     .describe = describe_module, .check = check_module},
    {.kind = ItemKind::kArticle, .name = "article", .extensions = kTextFileExtensions,
     .largest_source_bytes = kLargestTextSourceBytes, .source_is = "a text source",
     .own_thread = false, .import = import_text_item, .extract = extract_text,
     .describe = describe_text, .check = nullptr},
    {.kind = ItemKind::kBlankRow, .name = "blank row", .extensions = {},  // made by the builder
     .largest_source_bytes = 0, .source_is = "",
     .own_thread = false, .import = make_blank_row, .extract = nullptr,
     .describe = describe_text, .check = check_blank_row},
    {.kind = ItemKind::kTextScreen, .name = "text screen", .extensions = kTextFileExtensions,
     .largest_source_bytes = kLargestTextSourceBytes, .source_is = "a text source",
     .own_thread = false, .import = import_text_item, .extract = extract_text,
     .describe = describe_text, .check = nullptr},
    {.kind = ItemKind::kPicture, .name = "picture", .extensions = {".png"},
     .largest_source_bytes = kLargestPngBytes, .source_is = "a 640x480 PNG",
     .own_thread = true, .import = import_picture_item, .extract = extract_picture,
     .describe = describe_picture, .check = check_picture},
    {.kind = ItemKind::kFont, .name = "font", .extensions = {".psf", ".psf.gz"},
     .largest_source_bytes = kLargestFontBytes, .source_is = "a font",
     .own_thread = false, .import = import_font_item, .extract = extract_font,
     .describe = describe_font, .check = nullptr},
};
// clang-format on

}  // namespace

// The span points at the static table, so it and references to its rows stay valid while the
// program runs. The rows hold vectors filled at start-up, so static initialisers in other source
// files must not rely on them.
std::span<const Importer> importers() {
  return kImporters;
}

// Searches from the top and returns the first row of the kind, so a second row for the same kind
// would never be found here.
const Importer& importer_for(ItemKind kind) {
  for (const auto& importer : kImporters) {
    if (importer.kind == kind) return importer;
  }
  // Reached when a kind has no row, so a new ItemKind needs its row in kImporters before anything
  // looks it up.
  throw std::logic_error("no importer for a catalogue kind");
}

}  // namespace zeb4::tool
