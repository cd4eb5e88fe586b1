// The window: shows emulated frames at 4:3 with sharp pixels, HiDPI-aware,
// with desktop full screen; remembers its size between runs.
//
// Frames are scaled by the sharp bilinear method (sharp_scale.h): with a
// GPU in two passes, nearest-neighbour to a whole multiple of the frame's
// size at least as large as the picture on screen, then linear down to the
// picture's size; with SDL's software renderer by a SharpScaler on the CPU.
// Either way every emulated pixel keeps an even size and only its edges are
// blended. The desktop's pointer is hidden over the window: the magazine
// draws its own.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/common/options.h"
#include "host/window/sharp_scale.h"
#include "host/window/window_settings.h"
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
  // Remembers the window's size and full-screen state for the next run.
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // Takes a new frame and shows it.
  void present(const platform::Frame& frame);
  // Shows the last frame again (after an expose or a resize).
  void redraw();
  // A window event: the picture drawn again where it was exposed or
  // resized; false when the window is being closed.
  bool take_window_event(const SDL_WindowEvent& e);
  void toggle_fullscreen();
  // The title says "muted" while the host's sound is muted, "paused" while
  // the reader has paused, and the volume while it is below 100 %.
  void show_muted(bool muted);
  void show_paused(bool paused);
  // Also remembered for the next run.
  void show_volume(int percent);
  // The volume the last window closed with, if the settings file says.
  std::optional<int> remembered_volume() const { return remembered_volume_; }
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
  // False when the GPU cannot do the two passes at this size.
  bool ensure_gpu_textures(const SDL_Rect& picture);
  // The software path: the last frame, scaled to the picture's size.
  void scale_on_the_cpu(const SDL_Rect& picture);
  void remember_settings();
  void update_title();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_texture_ = nullptr;    // the emulated frame, nearest
  SDL_Texture* scaled_texture_ = nullptr;   // whole-multiple copy, linear
  SDL_Texture* picture_texture_ = nullptr;  // the software path's scaled frame
  platform::Frame frame_;                   // the last frame
  SharpScaler scaler_;
  std::vector<uint32_t> scaled_;
  int picture_width_ = 0, picture_height_ = 0;
  std::filesystem::path settings_path_;
  WindowSettings settings_;                 // as loaded, then as the window is now
  int frame_width_ = 0, frame_height_ = 0;  // of the last frame
  int frame_texture_width_ = 0, frame_texture_height_ = 0;
  int scaled_width_ = 0, scaled_height_ = 0;
  bool integer_scale_ = false;
  bool fullscreen_ = false;
  bool two_pass_ = false;
  bool muted_ = false, paused_ = false;
  std::optional<int> remembered_volume_;
  int input_fd_ = -1;
  void* x11_display_ = nullptr;
};

}  // namespace zeb4::host
