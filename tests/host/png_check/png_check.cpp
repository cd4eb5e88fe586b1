// Checks PNGs written by zeb4.
//   zeb4_png_check FILE.png           prints its size and pixel aspect; fails
//                                     (status 1) when it cannot be read or
//                                     every pixel is black
//   zeb4_png_check --same A.png B.png status 0 when both show the same
//                                     pixels, 1 when not; a native frame
//                                     is compared as the reader sees it
//                                     (the window's F12 view)
#include <cstdio>
#include <cstring>

#include "host/common/png_file.h"
#include "host/window/sharp_scale.h"

namespace {

int check_lit(const char* path) {
  zeb4::platform::Frame f = zeb4::host::read_png(path);
  size_t lit = 0;
  for (uint32_t p : f.rgb) lit += (p & 0xffffff) != 0;
  std::printf("%s: %dx%d, pixel aspect %.4f, %zu of %zu pixels not black\n", path, f.width,
              f.height, f.pixel_aspect, lit, f.rgb.size());
  return lit > 0 ? 0 : 1;
}

int check_same(const char* a, const char* b) {
  zeb4::platform::Frame fa = zeb4::host::read_png(a);
  zeb4::platform::Frame fb = zeb4::host::read_png(b);
  // A headless shot (720x400) against an F12 shot (1440x1080).
  if (fa.width != fb.width || fa.height != fb.height) {
    fa = zeb4::host::reader_view(fa);
    fb = zeb4::host::reader_view(fb);
  }
  return fa.width == fb.width && fa.height == fb.height && fa.rgb == fb.rgb ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool same = argc == 4 && std::strcmp(argv[1], "--same") == 0;
  if (argc != 2 && !same) {
    std::fprintf(stderr, "usage: zeb4_png_check FILE.png | --same A.png B.png\n");
    return 2;
  }
  try {
    return same ? check_same(argv[2], argv[3]) : check_lit(argv[1]);
  } catch (const zeb4::platform::HostError& e) {
    std::fprintf(stderr, "zeb4_png_check: %s\n", e.what());
    return 1;
  }
}
