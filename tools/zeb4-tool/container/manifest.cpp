/*
 * Writes and reads the list of stamps that lets a later build recognise unedited files.
 * manifest_text and read_manifest must agree on the line format: eight hex digits, the size, then
 * the name up to the end of the line.
 */
#include "zeb4-tool/container/manifest.h"

#include <zlib.h>

#include <cstdio>
#include <sstream>

#include "io/printable.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

namespace {

constexpr uint64_t kLargestManifestBytes = 64u << 10;  // a hundred lines

}  // namespace

FileStamp stamp_of(ByteView bytes) {
  // The call with Z_NULL yields zlib's starting value, so empty input has the CRC 0.
  uLong crc = ::crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB a call; a source is far smaller.
  crc = ::crc32(crc, bytes.data(), uInt(bytes.size()));
  return {uint32_t(crc), bytes.size()};
}

std::string manifest_text(const std::vector<std::pair<std::string, FileStamp>>& files) {
  std::string text = "# zeb4-tool extract: CRC-32, size and name of every file it wrote\n";
  for (const auto& [name, stamp] : files) {
    // The longest prefix is 8 hex digits, a space, 20 digits, a space and the ending zero: 31
    // bytes. The name is joined outside the buffer.
    char line[32];
    std::snprintf(line, sizeof line, "%08x %llu ", stamp.crc32,
                  static_cast<unsigned long long>(stamp.size));
    text += line + name + "\n";
  }
  return text;
}

std::optional<std::map<std::string, FileStamp>> read_manifest(const std::filesystem::path& folder) {
  const auto path = folder / kManifestName;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  const Bytes bytes = read_file(path, kLargestManifestBytes, "a manifest is at most 64 KB");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::map<std::string, FileStamp> stamps;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    unsigned crc = 0;
    unsigned long long size = 0;
    int name_at = 0;
    // %n is not counted in sscanf's result, so name_at tells whether the match got that far. For
    // "0000abcd 12 a.mod" it is 12, where the name starts; a name may hold spaces.
    if (std::sscanf(line.c_str(), "%8x %llu %n", &crc, &size, &name_at) != 2 || name_at == 0 ||
        size_t(name_at) >= line.size()) {
      throw NamedImportError(io::printable_name(path.string()) + ":" + std::to_string(number) +
                             ": not a line of extract's manifest (CRC-32, size, name)");
    }
    stamps[line.substr(size_t(name_at))] = {crc, size};
  }
  return stamps;
}

}  // namespace zeb4::tool
