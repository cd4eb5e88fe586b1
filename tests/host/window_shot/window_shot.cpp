// Writes what an X11 window (or the whole screen) shows as a PNG, for the
// window tests under Xvfb.
//
//   zeb4_window_shot WINDOW_ID|root OUT.png
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/common/png_file.h"

// Reads the pixels of one X window, or of the root window, copies them row by row into a frame and
// has that written as a PNG. It ends with status 2 for a wrong argument count, 1 when the display,
// window, image or file fails, and 0 once the picture is written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zeb4_window_shot WINDOW_ID|root OUT.png\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "zeb4_window_shot: no display\n");
    return 1;
  }
  const std::string which = argv[1];
  // Base 0 accepts decimal and 0x hexadecimal, so 26 and 0x1a name the same window.
  const Window window =
      which == "root" ? DefaultRootWindow(display) : Window(std::strtoul(argv[1], nullptr, 0));
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) {
    std::fprintf(stderr, "zeb4_window_shot: no window %s\n", argv[1]);
    return 1;
  }
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "zeb4_window_shot: cannot read window %s\n", argv[1]);
    return 1;
  }
  zeb4::platform::Frame frame;
  frame.width = attributes.width;
  frame.height = attributes.height;
  frame.rgb.resize(size_t(frame.width) * size_t(frame.height));
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      // The mask keeps the low 24 bits and clears whatever the server put above them.
      frame.rgb[size_t(y) * size_t(frame.width) + size_t(x)] =
          uint32_t(XGetPixel(image, x, y)) & 0xffffff;
    }
  }
  // The frame holds its own copy by now, so the image and the connection can go before the file is
  // written.
  XDestroyImage(image);
  XCloseDisplay(display);
  try {
    zeb4::host::write_png(argv[2], frame);
  } catch (const zeb4::platform::HostError& e) {
    std::fprintf(stderr, "zeb4_window_shot: %s\n", e.what());
    return 1;
  }
  return 0;
}
