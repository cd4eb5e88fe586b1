#include <string>

#include "zeb4-tool/container/container.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

std::vector<std::string> check_container(ByteView container) {
  std::vector<std::string> problems;
  if (container.size() != control::kContainerBytes) {
    problems.push_back("the file is " + std::to_string(container.size()) +
                       " bytes, a container is " + std::string(control::kContainerBytesText));
  }
  for (const auto& row : control::kCatalogue) {
    const std::string at_row = std::string(row.name) + " at " + std::to_string(row.offset) + ": ";
    if (row.offset + row.length > container.size()) {
      problems.push_back(at_row + "missing, the file ends at " + std::to_string(container.size()));
      continue;
    }
    const auto check = importer_for(row.kind).check;
    if (!check) continue;  // any bytes are valid cells and glyphs
    for (const auto& problem : check(row, container.subspan(row.offset, row.length))) {
      problems.push_back(at_row + problem);
    }
  }
  return problems;
}

// Why the file is no container at all, rather than a damaged one (whose
// problems are listed slot by slot); empty when it may be one.
std::string not_a_container(ByteView bytes) {
  if (bytes.size() < control::kContainerBytes) {
    return "it is " + std::to_string(bytes.size()) + " bytes, a container is " +
           std::string(control::kContainerBytesText);
  }
  for (const auto& row : control::kCatalogue) {
    if (row.kind != control::ItemKind::kModule) continue;
    const auto item = bytes.subspan(row.offset, row.length);
    if (importer_for(row.kind).check(row, item).empty()) return {};
  }
  return "none of its song slots holds a module";
}

}  // namespace zeb4::tool
