/*
 * Reads whole files into memory and writes them out, either directly or by way of a temporary
 * file. Both writers share write_all, which can force the data to disk before it closes the file.
 * File errors leave through refuse, which puts the path in front of the reason and throws
 * ImportError.
 */
#include "zeb4-tool/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace zeb4::tool {

namespace {

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& what) {
  throw ImportError(path.string() + ": " + what);
}

void write_all(const std::filesystem::path& path, ByteView bytes, bool sync) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) refuse(path, std::string("cannot create: ") + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                       std::fflush(file) == 0 && (!sync || fsync(fileno(file)) == 0);
  // fclose can overwrite errno, so the cause of a failed write is saved first. fclose runs whether
  // or not the write worked, and its own failure counts as a failed write.
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    refuse(path, std::string("cannot write: ") + std::strerror(written ? errno : error));
  }
}

}  // namespace

Bytes read_file(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) refuse(path, "is a directory");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) refuse(path, std::strerror(errno));
  Bytes bytes;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart, and
  // it has to be asked before fclose ends the stream.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) refuse(path, "read error");
  return bytes;
}

void write_file_atomically(const std::filesystem::path& path, ByteView bytes) {
  // The temporary stays in the same folder as path because rename cannot move a file to another
  // file system. The process id keeps two running tools from sharing one name.
  std::filesystem::path temporary = path;
  temporary += ".tmp-" + std::to_string(getpid());
  try {
    write_all(temporary, bytes, true);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    refuse(path, "cannot replace: " + error.message());
  }
}

void write_file(const std::filesystem::path& path, ByteView bytes) {
  write_all(path, bytes, false);
}

}  // namespace zeb4::tool
