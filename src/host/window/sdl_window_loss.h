// A window destroyed under the program (by another client, `xdotool
// windowclose`, a window manager gone wrong) is a close, not a crash.
//
// On X11 every later request on the window fails with BadWindow, which
// Xlib's default handler answers by ending the process from inside the
// failed call: no fade, no saved settings, status 1. The watch takes the
// window's DestroyNotify, and errors on the window, as its loss instead;
// the host then ends as after a close. Elsewhere it does nothing.
#pragma once

#include <SDL.h>

namespace zeb4::host {

// Watches `window` until the program ends (at most one window).
void watch_window_loss(SDL_Window* window);
// After SDL_DestroyWindow: takes the errors a lost window still causes.
void forget_window();
// True once the window system has destroyed the window.
bool window_lost();

}  // namespace zeb4::host
