// Reading inputs and writing outputs without losing data: inputs are regular
// files read up to a bound, outputs are written to a temporary beside them
// and renamed over them only when every byte is on disk, and an output that
// is one of the run's inputs is refused before anything is written.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/temporaries.h"

namespace zeb4::io {

// A refused or failed file operation; the message names the file.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file's identity: the same file whatever name or link reaches it.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// The identity of what `path` names (through links), if it exists.
std::optional<FileId> file_id(const std::filesystem::path& path);

// Whether a read goes through a link that names the file.
enum class Links { kFollow, kRefuse };

// The bytes of a regular file of at most `limit` bytes. A folder, a FIFO, a
// device or a larger file is refused without being read (a FIFO is never
// waited on); `what_fits` ends the message for a larger file, e.g. "a
// container is 4,790,728 bytes". Throws FileError.
std::vector<uint8_t> read_regular_file(const std::filesystem::path& path, uint64_t limit,
                                       const std::string& what_fits, Links links = Links::kFollow);

// The first `limit` bytes of a regular file, and its whole size: for files
// whose bytes beyond a fixed length are ignored. Throws FileError.
struct FileStart {
  std::vector<uint8_t> bytes;
  uint64_t file_bytes = 0;
};
FileStart read_regular_file_start(const std::filesystem::path& path, uint64_t limit);

struct OutputRules {
  // Files the run reads: an output that is one of them is refused.
  std::vector<FileId> inputs;
  // An existing file is replaced (kept as it is, with an error, when false).
  bool replace = true;
  // An output that is a link to a regular file: true writes the file it
  // points to and keeps the link; false refuses it.
  bool follow_link = true;
};

// One output file. The bytes go to a new temporary file with an
// unpredictable name of its own in the output's folder (".zeb4-" and ten
// letters and digits, opened O_EXCL|O_NOFOLLOW, so never through a link, and
// short enough beside any output name); commit() moves it into place. A
// refused output (a folder, a device, a FIFO, one of the inputs) throws
// FileError from the constructor, before anything is created. Destroyed
// uncommitted, or on SIGTERM, SIGINT or SIGHUP once
// remove_temporaries_on_signals() is in force, the temporary is removed.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path, const OutputRules& rules = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(const void* bytes, size_t count);
  // The temporary's stream, for writers that seek (WAV headers) or libraries
  // that take a FILE*. A failed write is noticed by commit().
  std::FILE* stream() { return file_; }
  // False once a write has failed.
  explicit operator bool() const { return !failed_; }
  // Flushes, syncs and closes the temporary, leaving it to be renamed later
  // (for outputs that are moved into place together). Throws FileError
  // naming the output and removes the temporary on failure.
  void finish_writing();
  // finish_writing() if need be, then renames over the output. Throws
  // FileError naming the output (never the temporary) and removes the
  // temporary on failure.
  void commit();

  const std::filesystem::path& path() const { return shown_; }

 private:
  friend void commit_together(const std::vector<OutputFile*>& outputs);
  [[noreturn]] void fail(const std::string& what, int error);
  // Renames the finished temporary over the output (never over an existing
  // file when !replace_); 0 or the errno of the failure.
  int move_into_place();
  [[noreturn]] void fail_to_move(int error);
  void discard();

  std::filesystem::path shown_;   // as the caller named it, for messages
  std::filesystem::path target_;  // the file that is replaced (a link's target)
  std::filesystem::path temporary_;
  TemporaryName registered_;  // temporary_, for the signal handler
  std::FILE* file_ = nullptr;
  bool replace_ = true;
  bool failed_ = false;
  int write_error_ = 0;
};

// Moves every output into place, or none: each file it replaces is first
// kept under a hard link with a temporary name, and a rename that fails puts
// back the files already moved (on a file system without hard links, those
// it replaced stay replaced). Signals wait until it is done. Throws
// FileError naming the output that failed; every temporary is then removed.
void commit_together(const std::vector<OutputFile*>& outputs);

// Writes `bytes` as `path` through an OutputFile.
void write_output_file(const std::filesystem::path& path, const void* bytes, size_t count,
                       const OutputRules& rules = {});

}  // namespace zeb4::io
