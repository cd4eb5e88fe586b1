// zeb4-tool's importers as one table: a row per kind of catalogue item says
// which files build takes for it, how one is fitted into its slot, what
// extract writes back, and what list and check say about the slot's bytes.
// Build, extract, list and check walk the table; adding an importer adds a
// row (importers.cpp) and the importer's own file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control/catalogue.h"
#include "zeb4-tool/common/bytes.h"

namespace zeb4::tool {

// The file build found for one slot.
struct ImportSource {
  const control::CatalogueRow& row;
  const std::filesystem::path& path;  // empty for an item the builder makes
  ByteView bytes;
  const std::vector<std::filesystem::path>& folders;  // for files beside it (a font's .offset)
};

// One slot's bytes and what the build report says about them.
struct ImportedItem {
  Bytes bytes;  // exactly the slot
  size_t padding_bytes = 0;
  std::string note;  // how it was padded or converted
};

// One file extract writes for a slot: the row's name with this extension.
struct ExtractedPart {
  std::string_view extension;
  Bytes bytes;
};

struct Importer {
  control::ItemKind kind;
  std::string_view name;  // the kind as list shows it
  // Tried in order in each folder; none: the builder makes the item itself.
  std::vector<std::string_view> extensions;
  // Reads stop here, so that a link to /dev/zero or a stray huge file is
  // refused at once; `source_is` names what fits ("a font").
  uint64_t largest_source_bytes = 0;
  std::string_view source_is;
  // Slow importers (quantising pictures) run on threads of their own.
  bool own_thread = false;
  // Throws ImportError; build puts the source's name in front of it.
  ImportedItem (*import)(const ImportSource& source) = nullptr;
  // The files build reads back to the same bytes first; none for a built-in item.
  std::vector<ExtractedPart> (*extract)(ByteView item) = nullptr;
  // What list says is in the slot.
  std::string (*describe)(ByteView item) = nullptr;
  // What check finds wrong with the slot, one sentence each; null when any
  // bytes are valid.
  std::vector<std::string> (*check)(const control::CatalogueRow& row, ByteView item) = nullptr;
};

std::span<const Importer> importers();
const Importer& importer_for(control::ItemKind kind);

// An ImportError whose message already names its file (a file beside the
// source), so that build puts no source name in front of it.
class NamedImportError : public ImportError {
 public:
  using ImportError::ImportError;
};

// Whether anything is at the name: a file, or a link that cannot be followed
// (which reading then names as such, rather than as missing).
bool source_at(const std::filesystem::path& candidate);

// The first folder that holds `name` with one of the extensions wins; within
// a folder the extensions are tried in order.
std::optional<std::filesystem::path> find_source(const std::vector<std::filesystem::path>& folders,
                                                 std::string_view name,
                                                 const std::vector<std::string_view>& extensions);

}  // namespace zeb4::tool
