#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "command_run.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {
namespace {

using test::fixture_container;

// Build, extract, list and check find every kind through the table, and
// extract then build gives the same container only if what a row extracts is
// what the same row's build reads.
TEST(ImporterTable, EveryKindHasOneRowAndExtractWritesWhatBuildReads) {
  const Bytes& container = fixture_container();
  for (const auto& row : control::kCatalogue) {
    const auto rows = std::count_if(importers().begin(), importers().end(),
                                    [&](const Importer& i) { return i.kind == row.kind; });
    ASSERT_EQ(rows, 1) << row.name;
    const Importer& importer = importer_for(row.kind);
    ASSERT_NE(importer.import, nullptr) << row.name;
    ASSERT_NE(importer.describe, nullptr) << row.name;
    if (importer.extensions.empty()) {
      EXPECT_EQ(importer.extract, nullptr) << row.name << " is made by the builder";
      continue;
    }
    EXPECT_GT(importer.largest_source_bytes, 0u) << row.name;
    ASSERT_NE(importer.extract, nullptr) << row.name;
    const auto files = importer.extract(ByteView(container).subspan(row.offset, row.length));
    ASSERT_FALSE(files.empty()) << row.name;
    for (const auto& file : files) {
      EXPECT_NE(std::find(importer.extensions.begin(), importer.extensions.end(), file.extension),
                importer.extensions.end())
          << row.name << file.extension << " is not read by build";
    }
    // Build tries the row's first extension first: extract must write it, so
    // that build reads back the file that holds the slot's exact bytes.
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const ExtractedPart& file) {
      return file.extension == importer.extensions.front();
    })) << row.name;
  }
}

}  // namespace
}  // namespace zeb4::tool
