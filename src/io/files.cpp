/*
 * Reads bounded regular files and replaces outputs through temporaries. Reads open the file, check
 * the open descriptor and then copy up to the limit. An OutputFile settles its target and opens
 * its temporary in the constructor, collects bytes, and is finished (flushed, synced, closed)
 * before it is moved. Its state lies in file_ and temporary_: both set while writing, only
 * temporary_ once finished, neither after a move or a discard. Failures end in refuse(), which
 * throws FileError under the name the caller gave.
 */
#include "io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "io/printable.h"

namespace zeb4::io {

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadChunkBytes = 1 << 16;
constexpr int kTemporaryAttempts = 100;
// A temporary's name is its own, not the output's with a suffix: an output
// name of up to 255 bytes (NAME_MAX) still has a temporary.
constexpr char kTemporaryPrefix[] = ".zeb4-";
// Ten picks from 62 characters give about 8.4e17 names, so a clash is rare and a few attempts are
// plenty.
constexpr size_t kTemporarySuffixLetters = 10;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file
constexpr mode_t kPermissionBits = 07777;

[[noreturn]] void refuse(const fs::path& path, const std::string& what) {
  throw FileError(printable_name(path.string()) + ": " + what);
}

std::string system_error(int error) {
  return std::strerror(error);
}

// Closes a descriptor on every path out of a read.
struct Descriptor {
  // -1 means nothing is open. The owner is declared before open_regular() fills it, so a refusal
  // after the open still closes it.
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens for reading without ever waiting on a FIFO; refuses what is not a
// regular file. Fills `size`.
void open_regular(const fs::path& path, Descriptor& file, uint64_t& size, Links links) {
  const int no_link = links == Links::kRefuse ? O_NOFOLLOW : 0;
  // O_NONBLOCK lets the open of a FIFO return at once, so that the type check below can refuse it;
  // O_NOCTTY keeps a terminal from becoming the controlling one. O_NOFOLLOW concerns only the last
  // part of the path: links among its folders are still followed.
  file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | no_link);
  if (file.fd < 0 && errno == ELOOP && links == Links::kRefuse) {
    refuse(path, "is a link; it is not followed");
  }
  if (file.fd < 0) refuse(path, system_error(errno));
  struct stat st {};
  // Asked of the descriptor, not the path, so the file checked is the file read even if the name
  // is changed meanwhile.
  if (::fstat(file.fd, &st) != 0) refuse(path, system_error(errno));
  if (S_ISDIR(st.st_mode)) refuse(path, "is a folder, not a file");
  if (!S_ISREG(st.st_mode)) refuse(path, "is not a regular file (a FIFO, a device or a socket)");
  size = static_cast<uint64_t>(st.st_size);
}

// Reads up to `limit` bytes; `more` tells whether the file went on.
std::vector<uint8_t> read_up_to(const fs::path& path, int fd, uint64_t limit, bool& more) {
  std::vector<uint8_t> bytes;
  more = false;
  uint8_t chunk[kReadChunkBytes];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      refuse(path, "read error: " + system_error(errno));
    }
    if (got == 0) return bytes;
    // With a limit of 4096, a first read of 5000 bytes keeps 4096 and sets `more`. A file of
    // exactly 4096 leaves room 0, and the next read decides: 0 bytes is a clean end, while one
    // more byte gives take 0 and sets `more`.
    const size_t room = static_cast<size_t>(limit - bytes.size());
    const size_t take = std::min(room, static_cast<size_t>(got));
    bytes.insert(bytes.end(), chunk, chunk + take);
    if (take < static_cast<size_t>(got)) {
      more = true;
      return bytes;
    }
  }
}

std::string size_refusal(uint64_t bytes, const std::string& what_fits) {
  return "is " + std::to_string(bytes) + " bytes; " + what_fits;
}

std::string random_letters(size_t count) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  // sizeof counts the terminating null: 63 - 2 = 61 is the index of the last of the 62 characters,
  // and both bounds are inclusive.
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string letters;
  for (size_t i = 0; i < count; ++i) letters += kLetters[pick(entropy)];
  return letters;
}

}  // namespace

std::optional<FileId> file_id(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

std::vector<uint8_t> read_regular_file(const fs::path& path, uint64_t limit,
                                       const std::string& what_fits, Links links) {
  Descriptor file;
  uint64_t size = 0;
  open_regular(path, file, size, links);
  if (size > limit) refuse(path, size_refusal(size, what_fits));
  bool more = false;
  std::vector<uint8_t> bytes = read_up_to(path, file.fd, limit, more);
  // The size was within the limit when opened, so bytes beyond it mean the file has grown since.
  if (more) refuse(path, "grew while it was read; " + what_fits);
  return bytes;
}

FileStart read_regular_file_start(const fs::path& path, uint64_t limit) {
  Descriptor file;
  FileStart start;
  open_regular(path, file, start.file_bytes, Links::kFollow);
  bool more = false;
  start.bytes = read_up_to(path, file.fd, limit, more);
  // A file that grows after its size was taken may yield more bytes than that size; the total is
  // never reported below what was read.
  start.file_bytes = std::max<uint64_t>(start.file_bytes, start.bytes.size());
  return start;
}

OutputFile::OutputFile(const fs::path& path, const OutputRules& rules)
    : shown_(path), target_(path), replace_(rules.replace) {
  if (path.empty()) refuse(path, "no file name");
  struct stat st {};
  // lstat sees a link itself rather than its target, so links can be told apart first.
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) refuse(path, "cannot create: " + system_error(errno));
  if (exists && S_ISLNK(st.st_mode)) {
    if (!rules.follow_link) refuse(path, "is a link; outputs are not written through links");
    // Refills st from the link's target, so the type, input and permission checks below judge the
    // file that would be replaced.
    if (::stat(path.c_str(), &st) != 0) refuse(path, "is a link to nothing; not written");
    std::error_code error;
    target_ = fs::canonical(path, error);
    if (error) refuse(path, "cannot follow the link: " + error.message());
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) refuse(path, "is a folder, not a file");
    if (!S_ISREG(st.st_mode)) {
      refuse(path, "is not a regular file (a device, a FIFO or a socket); only files are replaced");
    }
    const FileId id{st.st_dev, st.st_ino};
    // Compared by device and inode, so an input reached under another name or hard link is
    // recognised too.
    if (std::find(rules.inputs.begin(), rules.inputs.end(), id) != rules.inputs.end()) {
      refuse(path, "is also an input of this command; it is not overwritten");
    }
    if (!rules.replace) refuse(path, "already exists");
  }
  // A rename works only within one file system, hence the target's own folder; a bare name such as
  // "out.wav" has no parent and uses ".".
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  int fd = -1;
  int error = 0;
  for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
    temporary_ = folder / (kTemporaryPrefix + random_letters(kTemporarySuffixLetters));
    // Registered before the open, so the file never exists without its name being registered. If
    // the open fails the name is forgotten, since a file found there belongs to someone else.
    registered_ = TemporaryName(temporary_);
    fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                kNewFileMode);
    // Saved at once, because later calls may change errno.
    error = errno;
    if (fd < 0) registered_.forget();
    if (fd < 0 && error != EEXIST) break;
  }
  if (fd < 0) {
    temporary_.clear();
    refuse(path, "cannot create: " + system_error(error));
  }
  // A replaced file hands its permission bits to the new one; being unable to set them does not
  // stop the write.
  if (exists) (void)::fchmod(fd, st.st_mode & kPermissionBits);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    error = errno;
    ::close(fd);
    // A destructor does not run when its constructor throws, so the temporary has to be removed
    // here.
    discard();
    refuse(path, "cannot create: " + system_error(error));
  }
}

OutputFile::~OutputFile() {
  discard();
}

// May be called repeatedly, as each member is reset once dealt with. After a successful move
// temporary_ is empty, so the output is left alone.
void OutputFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  registered_.forget();
}

// Cleans up before it throws; an error of 0 leaves the system's text out of the message.
void OutputFile::fail(const std::string& what, int error) {
  discard();
  refuse(shown_, what + (error != 0 ? ": " + system_error(error) : std::string()));
}

void OutputFile::write(const void* bytes, size_t count) {
  // After a failure later writes are dropped, which keeps the errno of the first one for the
  // report.
  if (failed_ || !file_ || count == 0) return;
  if (std::fwrite(bytes, 1, count, file_) != count) {
    failed_ = true;
    write_error_ = errno;
  }
}

void OutputFile::finish_writing() {
  if (!file_) {
    // No stream and no temporary means the output was already moved or discarded, so there is
    // nothing left to finish.
    if (temporary_.empty()) fail("cannot write", 0);
    return;  // finished before
  }
  // The order matters: fflush hands the stream's buffer to the system, and only then can fsync put
  // it on disk. The ferror check catches failures of writers that used stream() directly; their
  // errno is lost, so EIO stands in.
  if (!failed_ && std::fflush(file_) != 0) failed_ = true, write_error_ = errno;
  if (!failed_ && std::ferror(file_)) failed_ = true, write_error_ = EIO;
  if (!failed_ && ::fsync(::fileno(file_)) != 0) failed_ = true, write_error_ = errno;
  // Closed even after a failure, so the descriptor is not leaked; an earlier error is reported
  // ahead of the close's own.
  const int closed = std::fclose(file_);
  const int close_error = errno;
  file_ = nullptr;
  if (failed_) fail("cannot write", write_error_);
  if (closed != 0) fail("cannot write", close_error);
}

int OutputFile::move_into_place() {
  int moved = 0;
  if (replace_) {
    moved = ::rename(temporary_.c_str(), target_.c_str());
  } else {
#if defined(RENAME_NOREPLACE)
    // The constructor's check is too early to rely on: a file created since then makes this call
    // fail with EEXIST instead of being overwritten.
    moved = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
#else
    // Without renameat2 (the web edition's libc): a hard link fails where
    // the name exists, which is the same refusal.
    moved = ::link(temporary_.c_str(), target_.c_str());
    if (moved == 0) ::unlink(temporary_.c_str());
#endif
  }
  if (moved != 0) return errno;
  // The name no longer belongs to a temporary, so neither discard() nor the signal handler may act
  // on it.
  temporary_.clear();
  registered_.forget();
  return 0;
}

void OutputFile::fail_to_move(int error) {
  fail(error == EEXIST ? "already exists" : "cannot replace", error == EEXIST ? 0 : error);
}

void OutputFile::commit() {
  finish_writing();
  if (const int error = move_into_place(); error != 0) fail_to_move(error);
}

void commit_together(const std::vector<OutputFile*>& outputs) {
  // Every output is finished before the first is moved, so a full disk shows while all the old
  // files are still in place.
  for (OutputFile* out : outputs) out->finish_writing();
  const SignalsHeld held;
  // Decides how a moved output is undone: with a name, the old file is renamed back; without one,
  // the new file is removed if nothing existed before and stays if something did.
  struct Backup {
    bool existed = false;
    fs::path name;  // empty: nothing to put back (none before, or no hard links here)
    TemporaryName registered;
  };
  std::vector<Backup> backups(outputs.size());
  const auto clean_up = [&] {
    for (Backup& backup : backups) {
      if (!backup.name.empty()) ::unlink(backup.name.c_str());
      backup.registered.forget();
    }
  };
  for (size_t i = 0; i < outputs.size(); ++i) {
    const fs::path& target = outputs[i]->target_;
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) continue;
    backups[i].existed = true;
    if (!S_ISREG(st.st_mode)) continue;  // its rename fails below
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      const fs::path name = folder / (kTemporaryPrefix + random_letters(kTemporarySuffixLetters));
      backups[i].registered = TemporaryName(name);
      // The second link keeps the old contents reachable after the rename takes over the target's
      // name.
      if (::link(target.c_str(), name.c_str()) == 0) {
        backups[i].name = name;
        break;
      }
      backups[i].registered.forget();
      // A file system without hard links: that file cannot be put back.
      if (errno != EEXIST) break;
    }
  }
  // If the third of three moves fails, outputs 0 and 1 are undone, output 2 was never changed, and
  // the error names output 2.
  for (size_t i = 0; i < outputs.size(); ++i) {
    OutputFile& out = *outputs[i];
    const int error = out.move_into_place();
    if (error == 0) continue;
    // Back as it was: the files already moved, then the rest's temporaries.
    for (size_t j = 0; j < i; ++j) {
      if (!backups[j].name.empty()) {
        (void)::rename(backups[j].name.c_str(), outputs[j]->target_.c_str());
        // The rename used up this name, so clean_up() has nothing to unlink for it.
        backups[j].name.clear();
      } else if (!backups[j].existed) {
        (void)::unlink(outputs[j]->target_.c_str());
      }
    }
    clean_up();
    for (OutputFile* rest : outputs) {
      // The failed output is left out because fail_to_move() discards it, then throws and so ends
      // the loop.
      if (rest != &out) rest->discard();
    }
    out.fail_to_move(error);
  }
  // All moves succeeded, so the links to the old contents can go.
  clean_up();
}

void write_output_file(const fs::path& path, const void* bytes, size_t count,
                       const OutputRules& rules) {
  // A failed write is not thrown by write() but by commit(), before the old file is touched.
  OutputFile out(path, rules);
  out.write(bytes, count);
  out.commit();
}

}  // namespace zeb4::io
