// Measures how long a key takes to show: the time from starting
// `xdotool key KEY` to the first changed pixel of a rectangle of the X
// server's own framebuffer (Xvfb -fbdir writes it as a memory-mapped XWD
// file), so that nothing is asked of the program while it is measured.
//
//   zeb4_key_latency FBFILE X Y W H PRESSES KEY... [--max-median MS] [--max-worst MS]
//
// Presses come at random moments (200-700 ms apart, after the screen has
// rested), cycling through the KEYs given (Down Up keeps a menu's bar
// moving in place). Prints each latency, the median and the worst; with a
// limit, exits 1 when a figure passes it.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "xwd_framebuffer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kScanGap = std::chrono::microseconds(250);
constexpr auto kGiveUp = std::chrono::seconds(3);
constexpr auto kRest = std::chrono::milliseconds(150);

using Framebuffer = zeb4::testing::XwdFramebuffer;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

std::vector<uint8_t> copy_rect(const Framebuffer& fb, const Rect& r) {
  const size_t row = size_t(r.w) * fb.bytes_per_pixel;
  std::vector<uint8_t> out(row * size_t(r.h));
  for (int y = 0; y < r.h; ++y) {
    std::memcpy(out.data() + size_t(y) * row,
                fb.pixels + size_t(r.y + y) * fb.bytes_per_line + size_t(r.x) * fb.bytes_per_pixel,
                row);
  }
  return out;
}

bool rect_differs(const Framebuffer& fb, const Rect& r, const std::vector<uint8_t>& before) {
  const size_t row = size_t(r.w) * fb.bytes_per_pixel;
  for (int y = 0; y < r.h; ++y) {
    if (std::memcmp(
            before.data() + size_t(y) * row,
            fb.pixels + size_t(r.y + y) * fb.bytes_per_line + size_t(r.x) * fb.bytes_per_pixel,
            row) != 0) {
      return true;
    }
  }
  return false;
}

// Waits until the rectangle has not changed for kRest.
void wait_for_rest(const Framebuffer& fb, const Rect& r) {
  auto last = copy_rect(fb, r);
  auto since = Clock::now();
  const auto limit = since + kGiveUp;
  while (Clock::now() - since < kRest && Clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (rect_differs(fb, r, last)) {
      last = copy_rect(fb, r);
      since = Clock::now();
    }
  }
}

pid_t start_xdotool(const std::string& key) {
  std::string a0 = "xdotool", a1 = "key", a2 = key;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> keys;
  double max_median = -1, max_worst = -1;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--max-median" || a == "--max-worst") && i + 1 < argc) {
      (a == "--max-median" ? max_median : max_worst) = std::atof(argv[++i]);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() < 7) {
    std::fprintf(stderr,
                 "usage: zeb4_key_latency FBFILE X Y W H PRESSES KEY... [--max-median MS] "
                 "[--max-worst MS]\n");
    return 2;
  }
  Framebuffer fb;
  if (!zeb4::testing::map_xwd_framebuffer(positional[0].c_str(), fb)) {
    std::fprintf(stderr, "zeb4_key_latency: cannot map %s\n", positional[0].c_str());
    return 2;
  }
  const Rect rect{std::atoi(positional[1].c_str()), std::atoi(positional[2].c_str()),
                  std::atoi(positional[3].c_str()), std::atoi(positional[4].c_str())};
  const int presses = std::atoi(positional[5].c_str());
  keys.assign(positional.begin() + 6, positional.end());
  if (rect.w <= 0 || rect.h <= 0 || presses <= 0 ||
      size_t(rect.y + rect.h) * fb.bytes_per_line > fb.size) {
    std::fprintf(stderr, "zeb4_key_latency: the rectangle is not on the screen\n");
    return 2;
  }

  std::mt19937 random(20270102);
  std::uniform_int_distribution<int> gap_ms(200, 700);
  std::vector<double> latencies;
  for (int i = 0; i < presses; ++i) {
    wait_for_rest(fb, rect);
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms(random)));
    const auto before = copy_rect(fb, rect);
    const auto start = Clock::now();
    const pid_t pid = start_xdotool(keys[size_t(i) % keys.size()]);
    if (pid < 0) {
      std::fprintf(stderr, "zeb4_key_latency: cannot start xdotool\n");
      return 2;
    }
    bool changed = false;
    while (Clock::now() - start < kGiveUp) {
      if (rect_differs(fb, rect, before)) {
        changed = true;
        break;
      }
      std::this_thread::sleep_for(kScanGap);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    waitpid(pid, nullptr, 0);
    if (!changed) {
      std::printf("press %2d %-6s no change within %.0f ms\n", i + 1,
                  keys[size_t(i) % keys.size()].c_str(), ms);
      return 1;
    }
    latencies.push_back(ms);
    std::printf("press %2d %-6s %6.1f ms\n", i + 1, keys[size_t(i) % keys.size()].c_str(), ms);
  }
  const double mid = median(latencies);
  const double worst = *std::max_element(latencies.begin(), latencies.end());
  std::printf("median %.1f ms, worst %.1f ms over %d presses\n", mid, worst, presses);
  bool failed = false;
  if (max_median >= 0 && mid > max_median) {
    std::printf("zeb4_key_latency: median above %.0f ms\n", max_median);
    failed = true;
  }
  if (max_worst >= 0 && worst > max_worst) {
    std::printf("zeb4_key_latency: worst above %.0f ms\n", max_worst);
    failed = true;
  }
  return failed ? 1 : 0;
}
