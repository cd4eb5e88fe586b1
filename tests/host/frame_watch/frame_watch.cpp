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
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "xwd_framebuffer.h"

namespace {

constexpr auto kPoll = std::chrono::milliseconds(1);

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
  zeb4::testing::XwdFramebuffer fb;
  if (!zeb4::testing::map_xwd_framebuffer(argv[1], fb)) {
    std::fprintf(stderr, "zeb4_frame_watch: cannot map %s\n", argv[1]);
    return 1;
  }
  const double end = now_ms() + 1000.0 * std::atof(argv[2]);
  uint64_t last = 0;
  bool first = true;
  while (now_ms() < end) {
    const uint64_t h = hash_words(fb.pixels, fb.size);
    if (first || h != last) {
      std::printf("%.1f %016llx\n", now_ms(), static_cast<unsigned long long>(h));
      std::fflush(stdout);
      last = h;
      first = false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  return 0;
}
