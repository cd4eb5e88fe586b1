// The importer table: one row per kind of catalogue item.
#include <stdexcept>

#include "zeb4-tool/font_import.h"
#include "zeb4-tool/importer.h"
#include "zeb4-tool/module_import.h"
#include "zeb4-tool/picture_import.h"
#include "zeb4-tool/text_import.h"

namespace zeb4::tool {

namespace {

using control::ItemKind;

constexpr uint64_t kLargestTextSourceBytes = 1u << 20;  // raw cells, ANSI art or markup
constexpr uint64_t kLargestPngBytes = 16u << 20;        // 640x480 at 16-bit RGBA is 2.4 MB
// 65,536 glyphs of 32 bytes take 2 MiB, which leaves another 2 MiB for the table.
constexpr uint64_t kLargestFontBytes = 4u << 20;        // 65,536 glyphs of 32 rows and a table

// Has to stay above kImporters: objects in one file are initialised in order, and two rows of the
// table read this list.
const std::vector<std::string_view> kTextExtensions = {".bin", ".ans", ".txt"};

// The rows are positional, so their order of values follows the Importer struct. A null pointer
// marks a step the kind does not have: the blank row has no extractor, and articles, text screens
// and fonts have no check. Articles and text screens share their functions, so a change to one of
// those affects both kinds.
const Importer kImporters[] = {
    {ItemKind::kModule,
     "module",
     {".mod"},
     kLargestModuleBytes,
     "a module the reader can load",
     false,
     import_module_item,
     extract_module,
     describe_module,
     check_module},
    {ItemKind::kArticle, "article", kTextExtensions, kLargestTextSourceBytes, "a text source",
     false, import_text_item, extract_text, describe_text, nullptr},
    {ItemKind::kBlankRow,
     "blank row",
     {},
     0,
     "",
     false,
     make_blank_row,
     nullptr,
     describe_text,
     check_blank_row},
    {ItemKind::kTextScreen, "text screen", kTextExtensions, kLargestTextSourceBytes,
     "a text source", false, import_text_item, extract_text, describe_text, nullptr},
    {ItemKind::kPicture,
     "picture",
     {".png"},
     kLargestPngBytes,
     "a 640x480 PNG",
     true,
     import_picture_item,
     extract_picture,
     describe_picture,
     check_picture},
    {ItemKind::kFont,
     "font",
     {".psf", ".psf.gz"},
     kLargestFontBytes,
     "a font",
     false,
     import_font_item,
     extract_font,
     describe_font,
     nullptr},
};

}  // namespace

std::span<const Importer> importers() {
  return kImporters;
}

const Importer& importer_for(ItemKind kind) {
  for (const auto& importer : kImporters) {
    if (importer.kind == kind) return importer;
  }
  // Reached only for a kind without a row above, so a new ItemKind needs its row before anything
  // looks it up.
  throw std::logic_error("no importer for a catalogue kind");
}

}  // namespace zeb4::tool
