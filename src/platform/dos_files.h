// DOS file handles (INT 21h 3Dh, 42h, 3Fh, 3Eh) on the files of one host
// directory, the DOS current directory. Names match case-insensitively: a
// file of exactly the name wins, otherwise the one case-insensitive match,
// otherwise the first of several in byte order, the same on every file
// system. A name with a drive, a directory, wildcards or ".." is refused
// like a missing file. Files are read-only. Handles 0-4 are the standard
// devices and never name a file here.
//
// Owned by the Machine's DOS services.
//
// Facts and their sources: docs/hardware.md, "DOS".
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb4::platform {

class DosFiles {
 public:
  static constexpr uint16_t kFirstHandle = 5;
  static constexpr size_t kMaxOpenFiles = 15;  // FILES=20 less the five standard handles
  static constexpr uint8_t kAccessModeMask = 0x07;
  static constexpr uint8_t kAccessReadOnly = 0x00;
  static constexpr uint8_t kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2;
  // DOS file sizes and offsets are 32-bit: no DOS file reaches 4 GiB.
  static constexpr uint64_t kLargestFileBytes = 0xFFFF'FFFF;

  explicit DosFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // The host answers `name` (in any case) with `file`, wherever it lies and
  // whatever it is called, instead of looking in the directory.
  void answer_with(std::string_view name, std::filesystem::path file) {
    answered_name_ = std::string(name);
    answered_file_ = std::move(file);
  }

  std::optional<uint16_t> open(std::string_view name, uint8_t access);
  std::optional<uint32_t> seek(uint16_t handle, uint8_t method, int32_t offset);
  // Bytes read (fewer at the end of the file), or none for a bad handle.
  std::optional<uint16_t> read(uint16_t handle, uint16_t count, uint8_t* out);
  bool close(uint16_t handle);
  int open_count() const;

  // The host file a DOS name refers to, if it is acceptable and exists.
  std::optional<std::filesystem::path> resolve(std::string_view name) const;
  // How often the directory has been listed (the listing is kept until the
  // directory changes), for tests and measurements.
  int listings() const { return listings_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  struct OpenFile {
    std::unique_ptr<std::FILE, FileCloser> file;
    uint64_t size = 0;
    uint64_t position = 0;
  };
  OpenFile* find(uint16_t handle);
  // The directory's names by lower-case name, sorted, listed again only
  // when the directory has changed since.
  const std::vector<std::pair<std::string, std::string>>& listing() const;

  std::filesystem::path directory_;
  std::string answered_name_;
  std::filesystem::path answered_file_;
  struct Listing {
    std::vector<std::pair<std::string, std::string>> names;  // (lower case, as stored)
    bool valid = false;
    int64_t changed_ns = 0;  // the directory's modification time when listed
    uint64_t inode = 0;
    bool recent = false;  // listed so soon after a change that a later one may share its time
  };
  mutable Listing listing_;
  mutable int listings_ = 0;
  std::array<OpenFile, kMaxOpenFiles> files_{};
};

}  // namespace zeb4::platform
