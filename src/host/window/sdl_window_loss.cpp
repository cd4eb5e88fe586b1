#include "host/window/sdl_window_loss.h"

#include <SDL_syswm.h>

#include <atomic>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZEB4_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace zeb4::host {
namespace {

std::atomic<bool> lost{false};

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZEB4_HAVE_X11)
// Xlib calls its error handler on whichever thread made the failed
// request; the window is set once, before any could fail.
std::atomic<unsigned long> watched{0};
Display* watched_display = nullptr;
XErrorHandler previous_handler = nullptr;
SDL_EventFilter previous_filter = nullptr;
void* previous_filter_data = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  const unsigned long window = watched.load(std::memory_order_relaxed);
  if (window != 0 && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    lost.store(true, std::memory_order_relaxed);
    return 0;
  }
  return previous_handler ? previous_handler(display, error) : 0;
}

// SDL hands each X event to the filter as it reads it; the destruction
// itself is noticed there (a still screen makes no request that could
// fail), and the rest of those events are dropped unqueued.
int on_event(void* data, SDL_Event* event) {
  if (event->type == SDL_SYSWMEVENT) {
    const SDL_SysWMmsg* msg = event->syswm.msg;
    if (msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify &&
        msg->msg.x11.event.xdestroywindow.window == watched.load(std::memory_order_relaxed)) {
      lost.store(true, std::memory_order_relaxed);
    }
    return 0;
  }
  (void)data;
  return previous_filter ? previous_filter(previous_filter_data, event) : 1;
}
#endif

}  // namespace

void watch_window_loss(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZEB4_HAVE_X11)
  SDL_SysWMinfo wm{};
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return;
  watched_display = wm.info.x11.display;
  if (watched.exchange(wm.info.x11.window) != 0) return;  // a window before it: installed
  previous_handler = XSetErrorHandler(&on_x_error);
  SDL_GetEventFilter(&previous_filter, &previous_filter_data);
  SDL_SetEventFilter(&on_event, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

void forget_window() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZEB4_HAVE_X11)
  // The errors of destroying a lost window reach the program with the next
  // reply, which may come only after SDL has put Xlib's handler back.
  if (watched_display && lost.load(std::memory_order_relaxed)) XSync(watched_display, False);
#endif
}

bool window_lost() {
  return lost.load(std::memory_order_relaxed);
}

}  // namespace zeb4::host
