// Whole containers: building one from content folders, checking, listing and
// extracting one. The catalogue (control/catalogue.h) says where every item is.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "control/catalogue.h"
#include "zeb4-tool/bytes.h"

namespace zeb4::tool {

// What went into one slot, for the build report.
struct SlotReport {
  const control::CatalogueRow* row = nullptr;
  std::string source;  // the file, or "(built in)"
  size_t source_bytes = 0;
  size_t padding_bytes = 0;
  std::string note;  // how it was padded or converted
};

struct BuildResult {
  Bytes container;  // kContainerBytes when errors is empty
  std::vector<SlotReport> slots;
  std::vector<std::string> errors;  // one line per refused or missing file
};

// Fits every item found in the folders (the first folder that holds a name
// wins) into its slot. Nothing is written.
BuildResult build_container(const std::vector<std::filesystem::path>& folders);

// One line per problem; empty when the container is sound.
std::vector<std::string> check_container(ByteView container);

// One line per catalogue row: name, kind, offset, length, use, what is there.
std::vector<std::string> list_container(ByteView container);

// Writes every item under the name build reads (and .ans beside each .bin).
// Returns the files written. Throws ImportError naming a file it cannot write.
std::vector<std::filesystem::path> extract_container(ByteView container,
                                                     const std::filesystem::path& folder);

std::string_view kind_name(control::ItemKind kind);

}  // namespace zeb4::tool
