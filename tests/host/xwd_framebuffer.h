// The X server's own framebuffer, as `Xvfb -fbdir DIR` keeps it in
// DIR/Xvfb_screen0: an XWD file, memory-mapped, so that a measure reads what
// the screen shows without asking any program. For the window tests' tools.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace zeb4::testing {

struct XwdFramebuffer {
  const uint8_t* pixels = nullptr;  // the first pixel of the top row
  size_t bytes_per_line = 0;
  size_t bytes_per_pixel = 0;
  size_t size = 0;  // bytes from `pixels` to the file's end
};

// Maps `path`; false when it is no XWD file that can be read.
inline bool map_xwd_framebuffer(const char* path, XwdFramebuffer& fb) {
  // The header's big-endian 32-bit fields that matter here, by number.
  constexpr size_t kHeaderSize = 0, kBitsPerPixel = 11, kBytesPerLine = 12, kColourCount = 19;
  constexpr size_t kFieldCount = 25;
  constexpr size_t kColourBytes = 12;  // one XWDColor
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || size_t(st.st_size) < kFieldCount * 4) {
    close(fd);
    return false;
  }
  void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  const auto* base = static_cast<const uint8_t*>(map);
  auto field = [&](size_t i) {
    const uint8_t* p = base + 4 * i;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  const size_t offset = size_t(field(kHeaderSize)) + size_t(field(kColourCount)) * kColourBytes;
  if (offset >= size_t(st.st_size)) return false;
  fb.pixels = base + offset;
  fb.bytes_per_line = field(kBytesPerLine);
  fb.bytes_per_pixel = field(kBitsPerPixel) / 8;
  fb.size = size_t(st.st_size) - offset;
  return fb.bytes_per_pixel > 0;
}

}  // namespace zeb4::testing
