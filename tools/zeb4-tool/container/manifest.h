// What extract wrote: one line per file, its CRC-32, size and name, so that
// build can tell the exact copies extract wrote from the files an author
// edited or added since.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zeb4-tool/common/bytes.h"

namespace zeb4::tool {

inline constexpr char kManifestName[] = "extract.manifest";

struct FileStamp {
  uint32_t crc32 = 0;
  uint64_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(ByteView bytes);

// The manifest's text for the files given (name and bytes).
std::string manifest_text(const std::vector<std::pair<std::string, FileStamp>>& files);

// The stamps of the manifest in `folder`; nothing when it has none. A line
// that does not read is refused with its line number.
std::optional<std::map<std::string, FileStamp>> read_manifest(const std::filesystem::path& folder);

}  // namespace zeb4::tool
