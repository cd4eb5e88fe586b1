/*
 * Shows the machine's frames in a window and maps the pointer back onto them. present() uploads a
 * frame into a texture and redraw() reuses the last one; both then size the textures and draw a
 * centred 4:3 picture with black around it. An accelerated renderer scales in two passes, first
 * sharply to a whole multiple and then smoothly to the final size, while the software renderer
 * scales once. Drawing and pointer mapping share picture_rect(), so the two agree on where the
 * picture lies.
 */
#include "host/sdl_video.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/types.h"

namespace zeb4::host {
namespace {

using platform::HostError;

// The window at scale 1: VBE mode 101h pixel for pixel.
constexpr int kBaseWidth = 640;
constexpr int kBaseHeight = 480;
// Pointer positions are given on this fixed grid, whatever the size of the frame or the window.
constexpr int kVirtualWidth = 640;
constexpr int kVirtualHeight = 200;
constexpr double kDisplayAspect = 4.0 / 3.0;
constexpr double kDefaultRefreshHz = 60.0;
// The window at its default size leaves this much of the desktop free.
constexpr double kDesktopShare = 0.85;

// Finds the largest whole scale that fits the share on the first display. A usable area of 2560 by
// 1440 allows 2176 by 1224, so 1280 by 960 fits, 1920 by 1440 does not, and the scale is 2. The
// result is at least 1, also on a small desktop or when the query fails.
int default_scale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int scale = 1;
  while ((scale + 1) * kBaseWidth <= usable.w * kDesktopShare &&
         (scale + 1) * kBaseHeight <= usable.h * kDesktopShare) {
    ++scale;
  }
  return scale;
}

// A GL renderer that Mesa runs on the CPU (llvmpipe, softpipe) wakes a pool
// of threads for every frame; SDL's own software renderer draws the same
// picture at a fraction of the cost.
bool runs_gl_on_the_cpu(SDL_Renderer* renderer) {
  // Asks the GL context that is current, so it has to be called right after the renderer was made.
  // Whatever cannot be found out counts as no, which keeps the accelerated renderer.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  std::string name = info.name;
  // Searching backwards from position 0 is a test for a prefix, which takes in the OpenGL ES
  // renderers as well.
  if (name.rfind("opengl", 0) != 0) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  // Looked up through SDL, so the program need not link to a GL library.
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned char* text = get_string(kGlRenderer);
  if (!text) return false;
  std::string gl = reinterpret_cast<const char*>(text);
  return gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
         gl.find("swrast") != std::string::npos;
}

constexpr const char* kWindowTitle = "ZEB-4";

}  // namespace

SdlVideo::SdlVideo(const HostOptions& options) : integer_scale_(options.integer_scale) {
  // A scale of 0 or less asks for the default.
  int scale = options.scale > 0 ? options.scale : default_scale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  fullscreen_ = options.fullscreen;
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kBaseWidth * scale, kBaseHeight * scale, flags);
  if (!window_) throw HostError(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, kBaseWidth / 2, kBaseHeight / 2);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ && runs_gl_on_the_cpu(renderer_)) {
    // A window can have only one renderer, so this one must go before the software renderer can be
    // made.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // The window's own framebuffer would otherwise go through GL as well.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    // The text is copied first, because destroying the window could change SDL's error. The window
    // is released by hand since the destructor does not run when a constructor throws.
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    throw HostError("cannot draw in the window: " + why);
  }
  // The linear pass costs a GPU nothing; drawn by the CPU it would be most of
  // the cost of a frame, so the software renderer scales nearest-neighbour.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  two_pass_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0 &&
              SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  // Shows black until the first frame arrives.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZEB4_HAVE_X11)
  SDL_SysWMinfo wm{};
  // SDL requires the version to be filled in before the query.
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window_, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
    x11_display_ = wm.info.x11.display;
    // With the connection's descriptor the host can sleep on the X11 socket directly.
    input_fd_ = ConnectionNumber(wm.info.x11.display);
  }
#endif
}

bool SdlVideo::input_queued() const {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZEB4_HAVE_X11)
  // QueuedAlready counts only events Xlib has already read, without touching the connection.
  if (x11_display_) return XEventsQueued(static_cast<Display*>(x11_display_), QueuedAlready) > 0;
#endif
  return false;
}

SdlVideo::~SdlVideo() {
  // Textures belong to the renderer and the renderer to the window, so they are destroyed in that
  // order.
  if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
  if (frame_texture_) SDL_DestroyTexture(frame_texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

// With 1920 by 1080 pixels the plain fit is 1440 by 1080 at x 240. With whole multiples of a
// 640-wide frame, 3 would need a height of 1440, so it takes 2: 1280 by 960 at 320, 60.
SDL_Rect SdlVideo::picture_rect() const {
  int dw = 0, dh = 0;
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  int w = 0, h = 0;
  if (integer_scale_ && frame_width_ > 0) {
    // Whole multiples of the frame's width; the height follows at 4:3.
    int n = dw / frame_width_;
    while (n > 1 && std::lround(n * frame_width_ / kDisplayAspect) > dh) --n;
    w = n * frame_width_;
    h = static_cast<int>(std::lround(w / kDisplayAspect));
  }
  // Also catches whole multiples that cannot work, when even the frame at its own size is larger
  // than the window.
  if (w == 0 || w > dw || h > dh) {
    w = std::min(dw, static_cast<int>(std::lround(dh * kDisplayAspect)));
    h = std::min(dh, static_cast<int>(std::lround(w / kDisplayAspect)));
  }
  return SDL_Rect{(dw - w) / 2, (dh - h) / 2, w, h};
}

void SdlVideo::ensure_textures(int frame_width, int frame_height, const SDL_Rect& picture) {
  // A streaming texture has a fixed size, so it is replaced only when the frame's size changes, as
  // after a change of video mode.
  if (!frame_texture_ || frame_width != frame_width_ || frame_height != frame_height_) {
    if (frame_texture_) SDL_DestroyTexture(frame_texture_);
    frame_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, frame_width, frame_height);
    if (!frame_texture_) throw HostError(std::string("cannot make a texture: ") + SDL_GetError());
    SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
    frame_width_ = frame_width;
    frame_height_ = frame_height;
  }
  if (!two_pass_) return;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // Rounded up, so the second pass only ever shrinks unless a limit below applies. A 320 by 200
  // frame in a 1440 by 1080 picture gets factors 5 and 6, a texture of 1600 by 1200.
  int kx = std::max(1, (picture.w + frame_width - 1) / frame_width);
  int ky = std::max(1, (picture.h + frame_height - 1) / frame_height);
  int sw = kx * frame_width, sh = ky * frame_height;
  if (info.max_texture_width > 0) sw = std::min(sw, info.max_texture_width);
  if (info.max_texture_height > 0) sh = std::min(sh, info.max_texture_height);
  if (scaled_texture_ && sw == scaled_width_ && sh == scaled_height_) return;
  if (scaled_texture_) SDL_DestroyTexture(scaled_texture_);
  scaled_texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sw, sh);
  if (!scaled_texture_) {
    two_pass_ = false;  // draw nearest-neighbour straight to the window
    return;
  }
  // After the sharp enlargement, linear scaling blends only where two enlarged pixels meet, which
  // evens out their widths without blurring the picture.
  SDL_SetTextureScaleMode(scaled_texture_, SDL_ScaleModeLinear);
  scaled_width_ = sw;
  scaled_height_ = sh;
}

void SdlVideo::present(const platform::Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0) return;
  ensure_textures(frame.width, frame.height, picture_rect());
  // The last argument is the length of a row in bytes, with rows packed without gaps: 640 pixels
  // of 4 bytes make 2560.
  SDL_UpdateTexture(frame_texture_, nullptr, frame.rgb.data(),
                    frame.width * static_cast<int>(sizeof(uint32_t)));
  draw();
}

void SdlVideo::redraw() {
  if (!frame_texture_) return;
  // A resize may call for another intermediate size. The frame's own size is unchanged, so its
  // texture keeps its contents.
  ensure_textures(frame_width_, frame_height_, picture_rect());
  draw();
}

void SdlVideo::draw() {
  SDL_Rect picture = picture_rect();
  if (two_pass_ && scaled_texture_) {
    SDL_SetRenderTarget(renderer_, scaled_texture_);
    SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
    // Drawing must return to the window here, or the clear and the final copy would go into the
    // intermediate texture.
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clears the whole window, which blackens the bars the picture does not cover.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, two_pass_ && scaled_texture_ ? scaled_texture_ : frame_texture_,
                 nullptr, &picture);
  SDL_RenderPresent(renderer_);
}

void SdlVideo::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlVideo::show_muted(bool muted) {
  // The joined title is a temporary that lives until the call has returned, so the pointer into it
  // stays valid long enough.
  SDL_SetWindowTitle(window_,
                     muted ? (std::string(kWindowTitle) + " (muted)").c_str() : kWindowTitle);
}

// With the 1440 by 1080 picture at x 240, window point 960, 540 becomes 320, 100. Points on the
// black bars are clamped to the nearest edge, and a window or picture without area gives a default
// point.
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
  return std::string(info.name) + (two_pass_ ? ", two passes" : ", nearest");
}

// SDL reports a rate of 0 when it does not know it; the default of 60 Hz then gives about 16.7 ms.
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
