// The window: shows emulated frames at 4:3 with sharp pixels, HiDPI-aware,
// with desktop full screen.
//
// Frames are drawn in two passes: nearest-neighbour to a whole multiple of
// the frame's size at least as large as the picture on screen, then linear
// down to the picture's size, so that every emulated pixel keeps an even
// size and only its edges are blended.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "host/options.h"
#include "platform/frame.h"

namespace zeb4::host {

struct VirtualPoint {
  int x = 0;  // 0..639
  int y = 0;  // 0..199
};

class SdlVideo {
 public:
  // Throws platform::HostError when no window can be opened.
  explicit SdlVideo(const HostOptions& options);
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // Takes a new frame and shows it.
  void present(const platform::Frame& frame);
  // Shows the last frame again (after an expose or a resize).
  void redraw();
  void toggle_fullscreen();
  // The title says "muted" while the host's sound is muted.
  void show_muted(bool muted);
  // A window position (in window coordinates) on the mouse driver's
  // 640x200 virtual screen, clamped to its edges.
  VirtualPoint to_virtual_screen(int window_x, int window_y) const;
  // Milliseconds between two refreshes of the display the window is on.
  double refresh_interval_ms() const;
  std::string renderer_name() const;
  // The window system's connection (X11), so that a sleep can wait on it
  // without SDL pumping events, which costs a dozen system calls: the file
  // descriptor, or -1 where there is none to wait on.
  int input_fd() const { return input_fd_; }
  // Events already read from the connection that SDL has not yet taken.
  bool input_queued() const;

 private:
  void draw();
  SDL_Rect picture_rect() const;
  void ensure_textures(int frame_width, int frame_height, const SDL_Rect& picture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_texture_ = nullptr;   // the emulated frame, nearest
  SDL_Texture* scaled_texture_ = nullptr;  // whole-multiple copy, linear
  int frame_width_ = 0, frame_height_ = 0;
  int scaled_width_ = 0, scaled_height_ = 0;
  bool integer_scale_ = false;
  bool fullscreen_ = false;
  bool two_pass_ = false;
  int input_fd_ = -1;
  void* x11_display_ = nullptr;
};

}  // namespace zeb4::host
