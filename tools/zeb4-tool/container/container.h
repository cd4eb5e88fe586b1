// Whole containers: building one from content folders, checking, listing and
// extracting one. The catalogue (control/catalogue.h) says where every item is.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "control/catalogue.h"
#include "io/files.h"
#include "zeb4-tool/common/bytes.h"

namespace zeb4::tool {

// What went into one slot, for the build report.
struct SlotReport {
  const control::CatalogueRow* row = nullptr;
  std::string source;  // the file, or "(built in)"
  size_t source_bytes = 0;
  size_t padding_bytes = 0;
  std::string note;  // how it was padded or converted
  std::string why;   // why this file of several was read
};

// The file extract writes the container's program part to, and build reads
// it from in place of its own.
inline constexpr char kProgramPartStem[] = "program";
inline constexpr char kProgramPartExtension[] = ".exe";

struct BuildResult {
  Bytes container;  // kContainerBytes when errors is empty
  std::vector<SlotReport> slots;
  std::vector<std::string> errors;  // one line per refused or missing file
  std::vector<std::string> notes;   // which of several sources was used, and why
};

// Fits every item found in the folders (the first folder that holds a name
// wins) into its slot. Nothing is written.
BuildResult build_container(const std::vector<std::filesystem::path>& folders);

// One line per problem; empty when the container is sound.
std::vector<std::string> check_container(ByteView container);

// Why the bytes are no container at all (too short, no song slot holds a
// module) rather than a damaged one; empty when they may be one.
std::string not_a_container(ByteView bytes);

// One line per catalogue row: name, kind, offset, length, use, what is there.
std::vector<std::string> list_container(ByteView container);

// One file extract writes: a name build reads, and its bytes.
struct ExtractedFile {
  std::string name;
  Bytes bytes;
};

// Every item under the name build reads (and .ans beside each .bin), from a
// container of exactly 4,790,728 bytes. Throws ImportError for another size.
std::vector<ExtractedFile> extract_files(ByteView container);

// Writes every item into the folder (made if missing). An existing file is
// refused before anything is written, unless `replace`; links are never
// written through, nor is one of `inputs` (the container itself). Returns the
// files written. Throws ImportError naming the file that failed and how many
// were written before it.
std::vector<std::filesystem::path> extract_container(ByteView container,
                                                     const std::filesystem::path& folder,
                                                     bool replace = false,
                                                     const std::vector<io::FileId>& inputs = {});

}  // namespace zeb4::tool
