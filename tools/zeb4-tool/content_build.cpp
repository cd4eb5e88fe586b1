#include <algorithm>
#include <future>
#include <string>

#include "io/printable.h"
#include "zeb4-tool/container.h"
#include "zeb4-tool/dos_program.h"
#include "zeb4-tool/file_io.h"
#include "zeb4-tool/font_import.h"
#include "zeb4-tool/module_import.h"
#include "zeb4-tool/picture_import.h"
#include "zeb4-tool/text_cells.h"
#include "zeb4-tool/text_import.h"

namespace zeb4::tool {

namespace {

namespace fs = std::filesystem;
using control::CatalogueRow;
using control::ItemKind;

std::vector<std::string> extensions_for(ItemKind kind) {
  switch (kind) {
    case ItemKind::kModule:
      return {".mod"};
    case ItemKind::kArticle:
    case ItemKind::kTextScreen:
      return {".bin", ".ans", ".txt"};
    case ItemKind::kPicture:
      return {".png"};
    case ItemKind::kFont:
      return {".psf", ".psf.gz"};
    case ItemKind::kBlankRow:
      break;
  }
  return {};
}

// The first folder that holds one of the names wins; within a folder the
// extensions are tried in order.
std::optional<fs::path> find_source(const std::vector<fs::path>& folders, std::string_view name,
                                    const std::vector<std::string>& extensions) {
  for (const auto& folder : folders) {
    for (const auto& extension : extensions) {
      fs::path candidate = folder / (std::string(name) + extension);
      std::error_code error;
      if (fs::exists(candidate, error)) return candidate;
    }
  }
  return std::nullopt;
}

// The most bytes a source of each kind can hold. Reads stop there, so that a
// link to /dev/zero or a stray huge file is refused at once.
constexpr uint64_t kLargestTextSourceBytes = 1u << 20;  // raw cells, ANSI art or markup
constexpr uint64_t kLargestPngBytes = 16u << 20;        // 640x480 at 16-bit RGBA is 2.4 MB
constexpr uint64_t kLargestFontBytes = 4u << 20;        // 65,536 glyphs of 32 rows and a table
constexpr uint64_t kLargestOffsetFileBytes = 64;

Bytes read_source(const CatalogueRow& row, const fs::path& source) {
  if (row.kind == ItemKind::kModule) {
    return read_file(source, kLargestModuleBytes,
                     "a module the reader can load is at most " +
                         std::to_string(kLargestModuleBytes) + " bytes");
  }
  if (row.kind == ItemKind::kPicture) {
    return read_file(source, kLargestPngBytes,
                     "a 640x480 PNG is at most " + std::to_string(kLargestPngBytes) + " bytes");
  }
  if (row.kind == ItemKind::kFont) {
    return read_file(source, kLargestFontBytes,
                     "a font is at most " + std::to_string(kLargestFontBytes) + " bytes");
  }
  return read_file(
      source, kLargestTextSourceBytes,
      "a text source is at most " + std::to_string(kLargestTextSourceBytes) + " bytes");
}

TextFormat text_format(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".bin") return TextFormat::kCells;
  if (extension == ".ans") return TextFormat::kAnsi;
  return TextFormat::kMarkup;
}

// The slot's bytes for one item, with its report filled in.
Bytes import_item(const CatalogueRow& row, const std::vector<fs::path>& folders,
                  SlotReport& report) {
  const auto extensions = extensions_for(row.kind);
  const auto source = find_source(folders, row.name, extensions);
  if (!source) {
    std::string names;
    for (const auto& extension : extensions) {
      names += (names.empty() ? "" : " or ") + std::string(row.name) + extension;
    }
    std::string where;
    for (const auto& folder : folders)
      where += (where.empty() ? "" : ", ") + io::printable_name(folder.string());
    throw ImportError(names + ": missing (looked in " + where + ")");
  }
  report.source = io::printable_name(source->string());
  const Bytes bytes = read_source(row, *source);
  int top_row = 0;  // fonts: the cell row of the glyphs' top row
  if (row.kind == ItemKind::kFont) {
    if (const auto offset = find_source(folders, row.name, {".offset"})) {
      const Bytes text =
          read_file(*offset, kLargestOffsetFileBytes, "an offset file holds one number");
      try {
        top_row = parse_font_offset(
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
      } catch (const ImportError& e) {
        throw ImportError(io::printable_name(offset->string()) + ": " + e.what());
      }
    }
  }
  report.source_bytes = bytes.size();
  try {
    switch (row.kind) {
      case ItemKind::kModule: {
        ModuleImport module = import_module(bytes, row.length);
        report.padding_bytes = module.padding_bytes;
        report.note = module.padding;
        if (module.converted)
          report.note = "converted from 15 samples to M.K.; padding " + report.note;
        return std::move(module.bytes);
      }
      case ItemKind::kArticle:
      case ItemKind::kTextScreen: {
        uint32_t padding_rows = 0;
        Bytes cells = import_text(bytes, text_format(*source), row.kind, row.length, &padding_rows);
        const uint32_t rows = row.length / control::kRowBytes;
        report.padding_bytes = size_t{padding_rows} * control::kRowBytes;
        report.note = std::to_string(rows - padding_rows) + " of " + std::to_string(rows) +
                      " rows from the source";
        return cells;
      }
      case ItemKind::kPicture:
        report.note = "640x480, palette as 6-bit DAC values";
        return import_picture(bytes);
      case ItemKind::kFont: {
        FontImport font = import_font(bytes, top_row);
        report.note =
            "8x" + std::to_string(font.glyph_rows) + " glyphs from row " + std::to_string(top_row);
        if (font.drawn > 0)
          report.note += ", " + std::to_string(font.drawn) + " block and box glyphs drawn";
        if (font.from_adapter > 0)
          report.note +=
              ", " + std::to_string(font.from_adapter) + " glyphs from the adapter's font";
        return std::move(font.bytes);
      }
      case ItemKind::kBlankRow:
        break;
    }
  } catch (const ImportError& e) {
    throw ImportError(report.source + ": " + e.what());
  }
  return {};
}

}  // namespace

std::string_view kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::kModule:
      return "module";
    case ItemKind::kArticle:
      return "article";
    case ItemKind::kBlankRow:
      return "blank row";
    case ItemKind::kTextScreen:
      return "text screen";
    case ItemKind::kPicture:
      return "picture";
    case ItemKind::kFont:
      return "font";
  }
  return "?";
}

BuildResult build_container(const std::vector<fs::path>& folders) {
  BuildResult result;
  result.container = make_dos_program();
  result.container.reserve(control::kContainerBytes);
  result.slots.resize(control::kCatalogue.size());

  // Items are independent: pictures (the slow ones, for quantising) are
  // imported on threads of their own while the others run here.
  struct Import {
    Bytes bytes;
    std::string error;
  };
  const auto import_one = [&](size_t i) {
    const CatalogueRow& row = control::kCatalogue[i];
    SlotReport& report = result.slots[i];
    report.row = &row;
    Import out;
    if (row.kind == ItemKind::kBlankRow) {
      out.bytes = blank_rows(1, kBlankRowAttribute);
      report.source = "(built in)";
      report.note = "80 spaces, attribute 0Fh";
      return out;
    }
    try {
      out.bytes = import_item(row, folders, report);
    } catch (const ImportError& e) {
      out.error = e.what();
    } catch (const std::exception& e) {
      out.error = std::string(row.name) + ": " + e.what();
    }
    return out;
  };
  std::vector<std::future<Import>> pictures(control::kCatalogue.size());
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    if (control::kCatalogue[i].kind == ItemKind::kPicture) {
      pictures[i] = std::async(std::launch::async, import_one, i);
    }
  }
  std::vector<Import> imports(control::kCatalogue.size());
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    if (!pictures[i].valid()) imports[i] = import_one(i);
  }
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    if (pictures[i].valid()) imports[i] = pictures[i].get();
    Import& import = imports[i];
    if (!import.error.empty()) {
      result.errors.push_back(import.error);
      import.bytes.assign(control::kCatalogue[i].length, 0);
    }
    result.container.insert(result.container.end(), import.bytes.begin(), import.bytes.end());
  }
  return result;
}

}  // namespace zeb4::tool
