// Checks a PNG written by zeb4: prints its size and pixel aspect, and fails
// (status 1) when it cannot be read or every pixel is black.
#include <cstdio>

#include "host/png_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zeb4_png_check FILE.png\n");
    return 2;
  }
  try {
    zeb4::platform::Frame f = zeb4::host::read_png(argv[1]);
    size_t lit = 0;
    for (uint32_t p : f.rgb) lit += (p & 0xffffff) != 0;
    std::printf("%s: %dx%d, pixel aspect %.4f, %zu of %zu pixels not black\n", argv[1], f.width,
                f.height, f.pixel_aspect, lit, f.rgb.size());
    return lit > 0 ? 0 : 1;
  } catch (const zeb4::platform::HostError& e) {
    std::fprintf(stderr, "zeb4_png_check: %s\n", e.what());
    return 1;
  }
}
