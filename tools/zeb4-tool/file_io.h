// Whole-file reads and the all-or-nothing write the builder uses.
#pragma once

#include <filesystem>
#include <optional>

#include "zeb4-tool/bytes.h"

namespace zeb4::tool {

// The file's bytes; throws ImportError naming the file if it cannot be read.
Bytes read_file(const std::filesystem::path& path);

// Writes to a temporary file beside path and renames it over path only when
// every byte is on disk, so an existing file is never left half-written.
// Throws ImportError naming the file.
void write_file_atomically(const std::filesystem::path& path, ByteView bytes);

// A plain write (extract); throws ImportError naming the file.
void write_file(const std::filesystem::path& path, ByteView bytes);

}  // namespace zeb4::tool
