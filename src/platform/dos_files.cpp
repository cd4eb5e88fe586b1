#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>
#include <system_error>

namespace zeb4::platform {

namespace {

// Characters that make a name more than a plain file name in this directory:
// drive and directory separators and wildcards.
constexpr std::string_view kRefusedCharacters = ":/\\*?";
// A listing made within this time of the directory's last change is not
// trusted next time: file systems stamp changes with the kernel's coarse
// clock (a tick of 1 to 10 ms), so a second change in the same tick would
// leave the time as it was.
constexpr int64_t kRecentChangeNs = 50'000'000;

// The cast matters: tolower() is undefined for negative values, which bytes from 80h up can be as
// plain char.
std::string lower_case(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

int64_t nanos_of(const timespec& t) {
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// stat() follows symbolic links, so a link to a regular file counts; a directory or a dangling
// link does not.
bool names_regular_file(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& DosFiles::listing() const {
  struct stat st {};
  if (::stat(directory_.c_str(), &st) != 0) {
    listing_ = Listing{};
    return listing_.names;
  }
  // Taken before the names are read, so a file added during the walk gives the directory a later
  // time than the one kept, and the next call lists again.
  const int64_t changed = nanos_of(st.st_mtim);
  if (listing_.valid && !listing_.recent && listing_.changed_ns == changed &&
      listing_.inode == uint64_t{st.st_ino}) {
    return listing_.names;
  }
  Listing fresh;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
    std::string name = entry.path().filename().string();
    fresh.names.emplace_back(lower_case(name), std::move(name));
  }
  std::sort(fresh.names.begin(), fresh.names.end());
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  // After an error the names found are still returned, but the next call lists again.
  fresh.valid = !error;
  fresh.changed_ns = changed;
  fresh.inode = uint64_t{st.st_ino};
  fresh.recent = nanos_of(now) - changed < kRecentChangeNs;
  listing_ = std::move(fresh);
  ++listings_;
  return listing_.names;
}

std::optional<std::filesystem::path> DosFiles::resolve(std::string_view name) const {
  if (name.empty() || name.find_first_of(kRefusedCharacters) != std::string_view::npos ||
      name.find("..") != std::string_view::npos || name == "." ||
      name.find('\0') != std::string_view::npos)
    return std::nullopt;
  if (!answered_name_.empty() && lower_case(name) == lower_case(answered_name_)) {
    if (names_regular_file(answered_file_)) return answered_file_;
    return std::nullopt;
  }
  // The exact name first: one stat, no listing.
  const std::filesystem::path exact = directory_ / std::string(name);
  if (names_regular_file(exact)) return exact;
  const auto& names = listing();
  const std::string lower = lower_case(name);
  auto match = std::lower_bound(names.begin(), names.end(), std::pair(lower, std::string()));
  for (; match != names.end() && match->first == lower; ++match) {
    const std::filesystem::path path = directory_ / match->second;
    if (names_regular_file(path)) return path;
  }
  return std::nullopt;
}

std::optional<uint16_t> DosFiles::open(std::string_view name, uint8_t access) {
  if ((access & kAccessModeMask) != kAccessReadOnly) return std::nullopt;
  auto slot = std::find_if(files_.begin(), files_.end(), [](const OpenFile& f) { return !f.file; });
  if (slot == files_.end()) return std::nullopt;  // too many open files
  const auto path = resolve(name);
  if (!path) return std::nullopt;
  // Opened without waiting, and checked again once open: a name that turned
  // into a FIFO or a device since resolve() is not a file, and never blocks.
  const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    return std::nullopt;
  }
  *slot = OpenFile{std::move(file), static_cast<uint64_t>(st.st_size), 0};
  return uint16_t(kFirstHandle + (slot - files_.begin()));
}

DosFiles::OpenFile* DosFiles::find(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpenFiles) return nullptr;
  OpenFile& f = files_[handle - kFirstHandle];
  return f.file ? &f : nullptr;
}

std::optional<uint32_t> DosFiles::seek(uint16_t handle, uint8_t method, int32_t offset) {
  OpenFile* f = find(handle);
  if (!f) return std::nullopt;
  int64_t origin = 0;
  switch (method) {
    case kSeekFromStart:
      origin = 0;
      break;
    case kSeekFromCurrent:
      origin = int64_t(f->position);
      break;
    case kSeekFromEnd:
      origin = int64_t(f->size);
      break;
    default:
      return std::nullopt;
  }
  // Summed in 64 bits, so neither end can wrap: offset -10 from the end of a 100-byte file gives
  // 90, and -101 fails with the position unchanged.
  const int64_t target = origin + offset;
  if (target < 0 || target > int64_t{UINT32_MAX}) return std::nullopt;
  f->position = uint64_t(target);  // past the end is allowed; reads there give 0 bytes
  return uint32_t(target);
}

std::optional<uint16_t> DosFiles::read(uint16_t handle, uint16_t count, uint8_t* out) {
  OpenFile* f = find(handle);
  if (!f) return std::nullopt;
  if (f->position >= f->size || count == 0) return uint16_t{0};
  const auto wanted = size_t(std::min<uint64_t>(count, f->size - f->position));
  // The stdio position is set before each read because seek() only changes the stored one.
  if (std::fseek(f->file.get(), long(f->position), SEEK_SET) != 0) return std::nullopt;
  const size_t got = std::fread(out, 1, wanted, f->file.get());
  // Advances by what arrived, not what was asked: at position 90 of 100, a request for 32 bytes
  // gives 10 and stops at 100.
  f->position += got;
  return uint16_t(got);
}

// Overwriting the slot destroys its unique_ptr, which closes the host file; a second close finds
// no file and returns false.
bool DosFiles::close(uint16_t handle) {
  OpenFile* f = find(handle);
  if (!f) return false;
  *f = OpenFile{};
  return true;
}

int DosFiles::open_count() const {
  return int(
      std::count_if(files_.begin(), files_.end(), [](const OpenFile& f) { return bool(f.file); }));
}

}  // namespace zeb4::platform
