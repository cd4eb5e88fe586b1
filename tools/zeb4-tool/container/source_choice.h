// Which of an item's files build reads. The first folder that holds any of
// them wins. Within it, one file is taken as it is; of several, the one
// changed since extract wrote them (by the folder's manifest), or extract's
// exact copy while none is. Two changed, or two with no manifest to tell,
// is an error that names both.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zeb4-tool/container/manifest.h"

namespace zeb4::tool {

using FolderManifests = std::map<std::filesystem::path, std::map<std::string, FileStamp>>;

// The manifests of the folders that have one.
FolderManifests read_manifests(const std::vector<std::filesystem::path>& folders);

struct SourceChoice {
  std::filesystem::path path;
  std::string why;  // empty when the file was the only one
};

// Nothing when no folder holds the item; throws ImportError for two
// candidates that cannot be told apart.
std::optional<SourceChoice> choose_source(const std::vector<std::filesystem::path>& folders,
                                          const FolderManifests& manifests, std::string_view name,
                                          const std::vector<std::string_view>& extensions);

}  // namespace zeb4::tool
