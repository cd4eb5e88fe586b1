/*
 * Formats one line per catalogue row: a head in fixed columns, then the importer's own description
 * of the bytes. A row that runs past the end of the container keeps its line and is shown as
 * missing.
 */
#include <cstdio>
#include <string>

#include "zeb4-tool/container.h"
#include "zeb4-tool/importer.h"

namespace zeb4::tool {

std::vector<std::string> list_container(ByteView container) {
  std::vector<std::string> lines;
  for (const auto& row : control::kCatalogue) {
    const Importer& importer = importer_for(row.kind);
    std::string what = row.offset + row.length <= container.size()
                           ? importer.describe(container.subspan(row.offset, row.length))
                           : "missing: the file ends at " + std::to_string(container.size());
    char head[160];
    // The widths are minimums, so a long text pushes the columns after it. snprintf cuts the head
    // at 159 characters, which keeps it inside the buffer.
    std::snprintf(head, sizeof head, "%-12.*s %-11.*s %9u %7u  %-44.*s ",
                  static_cast<int>(row.name.size()), row.name.data(),
                  static_cast<int>(importer.name.size()), importer.name.data(), row.offset,
                  row.length, static_cast<int>(row.use.size()), row.use.data());
    lines.push_back(head + what);
  }
  return lines;
}

}  // namespace zeb4::tool
