/*
 * Checks a container and collects its problems as text, so that one run reports on many slots
 * instead of stopping at the first fault. check_container cuts out each slot and passes it to the
 * check for its kind, which appends to the shared list. An empty list means that no check
 * objected.
 */
#include <cstring>
#include <string>

#include "zeb4-tool/container.h"
#include "zeb4-tool/module_import.h"
#include "zeb4-tool/text_cells.h"

namespace zeb4::tool {

namespace {

using control::CatalogueRow;
using control::ItemKind;

// In a 31-sample module this is 20 bytes of title, 31 sample headers of 30, 2 bytes, and 128 of
// pattern order.
constexpr size_t kSignatureOffset = 1080;
constexpr uint8_t kMaxDacValue = 63;

std::string at_row(const CatalogueRow& row) {
  return std::string(row.name) + " at " + std::to_string(row.offset) + ": ";
}

void check_module(const CatalogueRow& row, ByteView module, std::vector<std::string>& problems) {
  // An empty string means no objection. This test runs before the signature test, so its more
  // specific message is the one reported.
  if (const std::string problem = other_channel_problem(module); !problem.empty()) {
    problems.push_back(at_row(row) + problem);
    return;
  }
  // The header is only read once the signature matches. The comparison needs a slot of at least
  // 1084 bytes.
  if (std::memcmp(module.data() + kSignatureOffset, "M.K.", 4) != 0) {
    problems.push_back(at_row(row) + "no \"M.K.\" signature at module offset 1080");
    return;
  }
  const ModuleHeader header = read_module_header(module);
  // A wrong size does not end the check; the header's other problems are still added.
  if (header.size() != row.length) {
    problems.push_back(at_row(row) + "the module's header gives " + std::to_string(header.size()) +
                       " bytes, its slot is " + std::to_string(row.length));
  }
  for (const auto& problem : module_problems(header)) problems.push_back(at_row(row) + problem);
}

void check_palette(const CatalogueRow& row, ByteView palette, std::vector<std::string>& problems) {
  size_t bad = 0;
  size_t first = 0;
  for (size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] > kMaxDacValue) {
      if (bad++ == 0) first = i;
    }
  }
  if (bad > 0) {
    // Each palette entry has three values, so a first bad value at index 7 is reported as entry 2.
    problems.push_back(at_row(row) + "palette entry " + std::to_string(first / 3) + " has value " +
                       std::to_string(palette[first]) + ", above 63 (" + std::to_string(bad) +
                       " values in all)");
  }
}

void check_blank_row(const CatalogueRow& row, ByteView cells, std::vector<std::string>& problems) {
  // A cell is a character byte followed by its attribute, so the length must be even. Only the
  // first wrong cell is reported.
  for (size_t i = 0; i < cells.size(); i += 2) {
    if (cells[i] != kSpace || cells[i + 1] != kBlankRowAttribute) {
      problems.push_back(at_row(row) + "cell " + std::to_string(i / 2) +
                         " is not a space with attribute 0Fh");
      return;
    }
  }
}

}  // namespace

std::vector<std::string> check_container(ByteView container) {
  std::vector<std::string> problems;
  if (container.size() != control::kContainerBytes) {
    problems.push_back("the file is " + std::to_string(container.size()) +
                       " bytes, a container is 4,790,728");
  }
  for (const auto& row : control::kCatalogue) {
    // A slot cut short is reported and skipped, as the checks expect its full length.
    if (row.offset + row.length > container.size()) {
      problems.push_back(at_row(row) + "missing, the file ends at " +
                         std::to_string(container.size()));
      continue;
    }
    const ByteView item = container.subspan(row.offset, row.length);
    switch (row.kind) {
      case ItemKind::kModule:
        check_module(row, item, problems);
        break;
      case ItemKind::kPicture:
        // The palette follows the pixels in the slot; only the palette has a limit to check.
        check_palette(row, item.subspan(control::kPictureBytes), problems);
        break;
      case ItemKind::kBlankRow:
        check_blank_row(row, item, problems);
        break;
      case ItemKind::kArticle:
      case ItemKind::kTextScreen:
      case ItemKind::kFont:
        break;  // any bytes are valid cells and glyphs
    }
  }
  return problems;
}

}  // namespace zeb4::tool
