#include "host/window/sdl_video.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "host/window/sdl_window_loss.h"
#include "platform/types.h"

namespace zeb4::host {
namespace {

using platform::HostError;

// The window at scale 1: VBE mode 101h pixel for pixel.
constexpr int kBaseWidth = kPictureWidth;
constexpr int kBaseHeight = kPictureHeight;
constexpr int kVirtualWidth = 640;
constexpr int kVirtualHeight = 200;
constexpr double kDefaultRefreshHz = 60.0;

// The largest whole multiple of 640x480 that fits `room` (physical pixels).
int largest_scale(int room_width, int room_height) {
  return std::max(1, std::min(room_width / kBaseWidth, room_height / kBaseHeight));
}

// A GL renderer that Mesa runs on the CPU (llvmpipe, softpipe) wakes a pool
// of threads for every frame; SDL's own software renderer draws the same
// picture at a fraction of the cost.
bool runs_gl_on_the_cpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  std::string name = info.name;
  if (name.rfind("opengl", 0) != 0) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned char* text = get_string(kGlRenderer);
  if (!text) return false;
  std::string gl = reinterpret_cast<const char*>(text);
  return gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
         gl.find("swrast") != std::string::npos;
}

constexpr const char* kWindowTitle = "ZEB-4";

// The window's size in window units: `scale` times 640x480 when it is not
// 0, else the size `saved`, else the largest such multiple that fits the
// desktop, all counted in physical pixels, `density` to a window unit.
WindowSettings window_size(int scale, const std::optional<WindowSettings>& saved,
                           const SDL_Rect& usable, double density) {
  if (saved && scale == 0) return *saved;
  if (scale == 0) {
    scale =
        largest_scale(static_cast<int>(usable.w * density), static_cast<int>(usable.h * density));
  }
  return WindowSettings{static_cast<int>(std::lround(kBaseWidth * scale / density)),
                        static_cast<int>(std::lround(kBaseHeight * scale / density)), false};
}

}  // namespace

SdlVideo::SdlVideo(const HostOptions& options) : integer_scale_(options.integer_scale) {
  settings_path_ = window_settings_path();
  std::optional<WindowSettings> saved;
  if (!settings_path_.empty()) saved = load_window_settings(settings_path_);
  if (saved && saved->volume >= 0) remembered_volume_ = saved->volume;
  SDL_Rect usable{0, 0, kBaseWidth, kBaseHeight};
  SDL_GetDisplayUsableBounds(0, &usable);
  // --scale and --fullscreen say what this run is, else the last run does;
  // a remembered size that no longer fits the desktop is not used.
  fullscreen_ = options.fullscreen || (options.scale == 0 && saved && saved->fullscreen);
  if (options.scale > 0 || (saved && (saved->width > usable.w || saved->height > usable.h))) {
    saved.reset();
  }
  settings_ = window_size(options.scale, saved, usable, 1.0);
  settings_.fullscreen = fullscreen_;
  // Hidden until its size in physical pixels is known, which only a window
  // can tell (HiDPI screens count two or more to a window unit).
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings_.width, settings_.height, flags);
  if (!window_) throw HostError(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, kSmallestWindowWidth, kSmallestWindowHeight);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // A renderer asked for by name (SDL_RENDER_DRIVER) is kept as it is.
  if (renderer_ && !SDL_getenv("SDL_RENDER_DRIVER") && runs_gl_on_the_cpu(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // The window's own framebuffer would otherwise go through GL as well.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    throw HostError("cannot draw in the window: " + why);
  }
  // A GPU scales in two passes for nothing; SDL's software renderer only
  // stretches, by nearest neighbour or plain linear, so there the CPU scales
  // in one pass (SharpScaler) and the renderer copies the picture 1:1.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  two_pass_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0 &&
              SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  if (ww > 0 && dw > 0 && dw != ww) {
    settings_ = window_size(options.scale, saved, usable, double(dw) / ww);
    settings_.fullscreen = fullscreen_;
    // Full screen keeps this as the size to come back to.
    SDL_SetWindowSize(window_, settings_.width, settings_.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  SDL_ShowWindow(window_);
  // The magazine draws its own pointer where it uses one.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZEB4_HAVE_X11)
  SDL_SysWMinfo wm{};
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window_, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
    x11_display_ = wm.info.x11.display;
    input_fd_ = ConnectionNumber(wm.info.x11.display);
  }
#endif
  watch_window_loss(window_);
}

void SdlVideo::remember_settings() {
  if (settings_path_.empty()) return;
  WindowSettings now = settings_;
  now.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!now.fullscreen) SDL_GetWindowSize(window_, &now.width, &now.height);
  if (std::optional<WindowSettings> saved = load_window_settings(settings_path_);
      saved && *saved == now) {
    return;
  }
  try {
    save_window_settings(settings_path_, now);
  } catch (const HostError& e) {
    std::cerr << "zeb4: window size not remembered: " << e.what() << '\n';
  }
}

bool SdlVideo::input_queued() const {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZEB4_HAVE_X11)
  if (x11_display_) return XEventsQueued(static_cast<Display*>(x11_display_), QueuedAlready) > 0;
#endif
  return false;
}

SdlVideo::~SdlVideo() {
  remember_settings();
  if (picture_texture_) SDL_DestroyTexture(picture_texture_);
  if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
  if (frame_texture_) SDL_DestroyTexture(frame_texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  forget_window();
}

SDL_Rect SdlVideo::picture_rect() const {
  int dw = 0, dh = 0;
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  const Placement p = place_picture(dw, dh, integer_scale_);
  return SDL_Rect{p.x, p.y, p.width, p.height};
}

void SdlVideo::ensure_textures(int frame_width, int frame_height, const SDL_Rect& picture) {
  frame_width_ = frame_width;
  frame_height_ = frame_height;
  if (two_pass_ && ensure_gpu_textures(picture)) return;
  two_pass_ = false;
  if (picture_texture_ && picture.w == picture_width_ && picture.h == picture_height_) return;
  if (picture_texture_) SDL_DestroyTexture(picture_texture_);
  picture_texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                        std::max(1, picture.w), std::max(1, picture.h));
  if (!picture_texture_) throw HostError(std::string("cannot make a texture: ") + SDL_GetError());
  picture_width_ = picture.w;
  picture_height_ = picture.h;
}

bool SdlVideo::ensure_gpu_textures(const SDL_Rect& picture) {
  if (!frame_texture_ || frame_texture_width_ != frame_width_ ||
      frame_texture_height_ != frame_height_) {
    if (frame_texture_) SDL_DestroyTexture(frame_texture_);
    frame_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, frame_width_, frame_height_);
    if (!frame_texture_) return false;
    SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
    frame_texture_width_ = frame_width_;
    frame_texture_height_ = frame_height_;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  int kx = std::max(1, (picture.w + frame_width_ - 1) / frame_width_);
  int ky = std::max(1, (picture.h + frame_height_ - 1) / frame_height_);
  int sw = kx * frame_width_, sh = ky * frame_height_;
  // Past the GPU's largest texture a whole multiple is not to be had.
  if ((info.max_texture_width > 0 && sw > info.max_texture_width) ||
      (info.max_texture_height > 0 && sh > info.max_texture_height)) {
    return false;
  }
  if (scaled_texture_ && sw == scaled_width_ && sh == scaled_height_) return true;
  if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
  scaled_texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sw, sh);
  if (!scaled_texture_) return false;
  SDL_SetTextureScaleMode(scaled_texture_, SDL_ScaleModeLinear);
  scaled_width_ = sw;
  scaled_height_ = sh;
  return true;
}

void SdlVideo::present(const platform::Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0) return;
  const SDL_Rect picture = picture_rect();
  ensure_textures(frame.width, frame.height, picture);
  frame_ = frame;
  if (two_pass_) {
    SDL_UpdateTexture(frame_texture_, nullptr, frame.rgb.data(),
                      frame.width * static_cast<int>(sizeof(uint32_t)));
  } else {
    scale_on_the_cpu(picture);
  }
  draw();
}

bool SdlVideo::take_window_event(const SDL_WindowEvent& e) {
  if (e.event == SDL_WINDOWEVENT_CLOSE) return false;
  if (e.event == SDL_WINDOWEVENT_EXPOSED || e.event == SDL_WINDOWEVENT_SIZE_CHANGED) redraw();
  return true;
}

void SdlVideo::redraw() {
  if (frame_width_ <= 0) return;
  const SDL_Rect picture = picture_rect();
  const bool was_two_pass = two_pass_;
  const bool resized = picture.w != picture_width_ || picture.h != picture_height_;
  ensure_textures(frame_width_, frame_height_, picture);
  if (!two_pass_ && (resized || was_two_pass)) scale_on_the_cpu(picture);
  draw();
}

void SdlVideo::scale_on_the_cpu(const SDL_Rect& picture) {
  if (picture.w <= 0 || picture.h <= 0 || frame_.rgb.empty()) return;
  scaler_.scale(frame_, picture.w, picture.h, scaled_);
  SDL_UpdateTexture(picture_texture_, nullptr, scaled_.data(),
                    picture.w * static_cast<int>(sizeof(uint32_t)));
}

void SdlVideo::draw() {
  SDL_Rect picture = picture_rect();
  if (two_pass_) {
    SDL_SetRenderTarget(renderer_, scaled_texture_);
    SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, two_pass_ ? scaled_texture_ : picture_texture_, nullptr, &picture);
  SDL_RenderPresent(renderer_);
}

void SdlVideo::toggle_fullscreen() {
  // The size to come back to, and to remember if the run ends full screen.
  if (!fullscreen_) SDL_GetWindowSize(window_, &settings_.width, &settings_.height);
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlVideo::show_muted(bool muted) {
  muted_ = muted;
  update_title();
}

void SdlVideo::show_paused(bool paused) {
  paused_ = paused;
  update_title();
}

void SdlVideo::show_volume(int percent) {
  settings_.volume = percent;
  update_title();
}

void SdlVideo::update_title() {
  std::string notes;
  auto note = [&](const std::string& word) { notes += (notes.empty() ? "" : ", ") + word; };
  if (paused_) note("paused");
  if (muted_) note("muted");
  if (settings_.volume >= 0 && settings_.volume < kLargestVolumePercent)
    note("volume " + std::to_string(settings_.volume) + "%");
  const std::string title =
      notes.empty() ? kWindowTitle : std::string(kWindowTitle) + " (" + notes + ")";
  SDL_SetWindowTitle(window_, title.c_str());
}

VirtualPoint SdlVideo::to_virtual_screen(int window_x, int window_y) const {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  if (ww <= 0 || wh <= 0) return {};
  // Window coordinates to drawable pixels (they differ on HiDPI screens).
  double px = double(window_x) * dw / ww;
  double py = double(window_y) * dh / wh;
  SDL_Rect picture = picture_rect();
  if (picture.w <= 0 || picture.h <= 0) return {};
  int x = static_cast<int>(std::floor((px - picture.x) * kVirtualWidth / picture.w));
  int y = static_cast<int>(std::floor((py - picture.y) * kVirtualHeight / picture.h));
  return VirtualPoint{std::clamp(x, 0, kVirtualWidth - 1), std::clamp(y, 0, kVirtualHeight - 1)};
}

std::string SdlVideo::renderer_name() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
  return std::string(info.name) + (two_pass_ ? ", two passes" : ", scaled on the CPU");
}

double SdlVideo::refresh_interval_ms() const {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  double hz = kDefaultRefreshHz;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    hz = mode.refresh_rate;
  }
  return 1000.0 / hz;
}

}  // namespace zeb4::host
