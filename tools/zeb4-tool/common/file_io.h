// The tool's file handling: bounded reads of regular files and outputs
// written through temporaries (io/files.h), with refusals as ImportError.
#pragma once

#include <filesystem>
#include <string>

#include "io/files.h"
#include "zeb4-tool/common/bytes.h"

namespace zeb4::tool {

// Any input the tool reads is far smaller than this; tests and benchmarks
// read their own outputs back with it.
inline constexpr uint64_t kLargestInputBytes = 64u << 20;

// The bytes of a regular file of at most `limit` bytes; `what_fits` ends the
// message for a larger one ("a container is 4,790,728 bytes"). A folder, a
// FIFO or a device is refused without waiting on it. Throws ImportError
// naming the file.
Bytes read_file(const std::filesystem::path& path, uint64_t limit = kLargestInputBytes,
                const std::string& what_fits = "larger than any input of the tool");

// A container file: its first 4,790,728 bytes (the magazine reads no more)
// and how many bytes follow them. Throws ImportError naming the file.
struct ContainerFile {
  Bytes bytes;
  uint64_t extra_bytes = 0;
};
ContainerFile read_container_file(const std::filesystem::path& path);

// What check, list and extract say about bytes behind the container.
std::string extra_bytes_warning(uint64_t extra_bytes);
// The problem of a file too large for DOS, or an empty string.
std::string dos_size_problem(const ContainerFile& file);

// The identity of every file named, for OutputRules::inputs.
std::vector<io::FileId> file_ids(const std::vector<std::filesystem::path>& paths);

// Writes through a temporary renamed over path only when every byte is on
// disk, so an existing file is never left half-written; refuses what the
// rules refuse. Throws ImportError naming path.
void write_file_atomically(const std::filesystem::path& path, ByteView bytes,
                           const io::OutputRules& rules = {});

// A new file (extract): an existing one is replaced only when `replace` and
// when it is none of `inputs`; a link is never written through. Throws
// ImportError naming the file.
void write_file(const std::filesystem::path& path, ByteView bytes, bool replace = true,
                const std::vector<io::FileId>& inputs = {});

}  // namespace zeb4::tool
