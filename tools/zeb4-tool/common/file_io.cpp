/*
 * Puts the tool's error type in front of the io library: the reads and writes here pass through to
 * io, and an io::FileError comes out as ImportError with the same message. The rest are helpers
 * for container files longer than the magazine reads and for the identities that protect inputs
 * from being overwritten.
 */
#include "zeb4-tool/common/file_io.h"

#include "control/catalogue.h"
#include "platform/dos_files.h"

namespace zeb4::tool {

namespace fs = std::filesystem;

Bytes read_file(const fs::path& path, uint64_t limit, const std::string& what_fits) {
  try {
    return io::read_regular_file(path, limit, what_fits);
  } catch (const io::FileError& e) {
    throw ImportError(e.what());
  }
}

ContainerFile read_container_file(const fs::path& path) {
  try {
    io::FileStart start = io::read_regular_file_start(path, control::kContainerBytes);
    // Must be worked out before the bytes are moved away on the next line.
    const uint64_t extra = start.file_bytes - start.bytes.size();
    return {std::move(start.bytes), extra};
  } catch (const io::FileError& e) {
    throw ImportError(e.what());
  }
}

std::string extra_bytes_warning(uint64_t extra_bytes) {
  return std::to_string(extra_bytes) + " bytes follow the container's " +
         std::string(control::kContainerBytesText) + "; the magazine never reads them";
}

std::string dos_size_problem(const ContainerFile& file) {
  const uint64_t total = file.bytes.size() + file.extra_bytes;
  // The two parts add up to the file's full size again; a file of exactly the limit is still
  // accepted.
  if (total <= platform::DosFiles::kLargestFileBytes) return {};
  return "the file is " + std::to_string(total) +
         " bytes; DOS files end below 4 GiB, so the magazine cannot open it";
}

std::vector<io::FileId> file_ids(const std::vector<fs::path>& paths) {
  std::vector<io::FileId> ids;
  for (const auto& path : paths) {
    // A path without an identity is skipped, so the result can be shorter than paths and does not
    // line up with it by index.
    if (const auto id = io::file_id(path)) ids.push_back(*id);
  }
  return ids;
}

void write_file_atomically(const fs::path& path, ByteView bytes, const io::OutputRules& rules) {
  try {
    io::write_output_file(path, bytes.data(), bytes.size(), rules);
  } catch (const io::FileError& e) {
    throw ImportError(e.what());
  }
}

void write_file(const fs::path& path, ByteView bytes, bool replace,
                const std::vector<io::FileId>& inputs) {
  io::OutputRules rules;
  rules.inputs = inputs;
  rules.replace = replace;
  rules.follow_link = false;
  write_file_atomically(path, bytes, rules);
}

}  // namespace zeb4::tool
