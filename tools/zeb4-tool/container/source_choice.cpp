/*
 * Picks the file to build an item from when an author may have edited one of several extracted
 * forms. read_manifests is called first, and its map goes to choose_source, which compares each
 * candidate's current stamp with the recorded one. Files are read for this only when a folder
 * holds more than one candidate.
 */
#include "zeb4-tool/container/source_choice.h"

#include "io/printable.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

namespace fs = std::filesystem;

namespace {

std::string shown(const fs::path& path) {
  return io::printable_name(path.string());
}

std::string both(const std::vector<fs::path>& files) {
  std::string names;
  for (size_t i = 0; i < files.size(); ++i) {
    // Three files read as "a, b and c".
    names += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + shown(files[i]);
  }
  return names;
}

}  // namespace

FolderManifests read_manifests(const std::vector<fs::path>& folders) {
  FolderManifests manifests;
  for (const auto& folder : folders) {
    // The key is the folder's path as given, so choose_source must get the same spelling to find
    // it. A folder without a manifest has no entry.
    if (auto stamps = read_manifest(folder)) manifests[folder] = std::move(*stamps);
  }
  return manifests;
}

std::optional<SourceChoice> choose_source(const std::vector<fs::path>& folders,
                                          const FolderManifests& manifests, std::string_view name,
                                          const std::vector<std::string_view>& extensions) {
  // Returning or throwing at the first folder with a candidate means that later folders are not
  // consulted, even if they hold a changed file.
  for (const auto& folder : folders) {
    std::vector<fs::path> found;
    for (const auto& extension : extensions) {
      fs::path candidate = folder / (std::string(name) + std::string(extension));
      if (source_at(candidate)) found.push_back(candidate);
    }
    if (found.empty()) continue;
    if (found.size() == 1) return SourceChoice{found[0], {}};
    const auto manifest = manifests.find(folder);
    if (manifest == manifests.end()) {
      throw NamedImportError(both(found) + ": " + std::to_string(found.size()) + " sources of " +
                             std::string(name) +
                             " and no manifest from extract to tell which is newer; keep one");
    }
    std::vector<fs::path> changed;
    for (const auto& file : found) {
      const auto stamp = manifest->second.find(file.filename().string());
      // A file counts as changed if the manifest lacks its name or if its CRC-32 or size differs.
      // With an empty manifest, all candidates are therefore changed.
      if (stamp == manifest->second.end() || stamp->second != stamp_of(read_file(file))) {
        changed.push_back(file);
      }
    }
    if (changed.empty()) {
      // With all copies unchanged, the order of extensions decides, because found was filled in
      // that order.
      return SourceChoice{found[0], "extract's exact copy, nothing beside it changed"};
    }
    if (changed.size() > 1) {
      throw NamedImportError(both(changed) +
                             ": both changed since extract; keep the one to use and remove or "
                             "restore the other");
    }
    const auto stamp = manifest->second.find(changed[0].filename().string());
    return SourceChoice{changed[0],
                        std::string(stamp == manifest->second.end() ? "added since extract"
                                                                    : "changed since extract") +
                            ", so it wins over the extracted copy"};
  }
  return std::nullopt;
}

}  // namespace zeb4::tool
