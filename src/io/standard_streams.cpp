#include "io/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace zeb4::io {

void open_missing_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open() returns the lowest free descriptor: this one.
    const int opened = ::open("/dev/null", O_RDONLY | O_NOCTTY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

bool close_standard_streams(const char* program) {
  std::cout.flush();
  bool failed = !std::cout || std::ferror(stdout) != 0;
  int error = 0;
  if (std::fflush(stdout) != 0) failed = true, error = errno;
  if (failed && error == 0) {
    // The failing write's own errno is gone; an empty write names the reason
    // of a descriptor that takes no writes at all.
    error = ::write(STDOUT_FILENO, "", 0) < 0 ? errno : 0;
  }
  if (std::fclose(stdout) != 0 && !failed) failed = true, error = errno;
  if (failed && error != EPIPE) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 error != 0 ? std::strerror(error) : "a write failed");
  }
  std::cerr.flush();
  if (std::fflush(stderr) != 0 || std::ferror(stderr) != 0 || !std::cerr) failed = true;
  return !failed;
}

}  // namespace zeb4::io
