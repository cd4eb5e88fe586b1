// Watches the X server's own framebuffer (the XWD file of `Xvfb -fbdir`)
// and prints the wall-clock time of every change with a hash of the screen,
// so that a script can tell when a picture was first shown whole without
// asking the program anything.
//
//   zeb4_frame_watch FRAMEBUFFER SECONDS
//
// Each line: milliseconds since the Unix epoch (CLOCK_REALTIME, as `date
// +%s%N` gives), then the hash of the pixels. The framebuffer is read
// about every millisecond.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr size_t kXwdHeaderSizeField = 0;  // big-endian, the header's length
constexpr auto kPoll = std::chrono::milliseconds(1);

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t hash_words(const uint8_t* data, size_t size) {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
  }
  for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
  return h;
}

double now_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zeb4_frame_watch FRAMEBUFFER SECONDS\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 8) {
    std::fprintf(stderr, "zeb4_frame_watch: cannot read %s\n", argv[1]);
    return 1;
  }
  const size_t size = size_t(st.st_size);
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    std::fprintf(stderr, "zeb4_frame_watch: cannot map %s\n", argv[1]);
    return 1;
  }
  const auto* bytes = static_cast<const uint8_t*>(map);
  const size_t header = std::min<size_t>(be32(bytes + kXwdHeaderSizeField), size);
  const double end = now_ms() + 1000.0 * std::atof(argv[2]);
  uint64_t last = 0;
  bool first = true;
  while (now_ms() < end) {
    const uint64_t h = hash_words(bytes + header, size - header);
    if (first || h != last) {
      std::printf("%.1f %016llx\n", now_ms(), static_cast<unsigned long long>(h));
      std::fflush(stdout);
      last = h;
      first = false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  munmap(map, size);
  close(fd);
  return 0;
}
