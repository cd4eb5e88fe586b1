// The menu widget: a menu's text screen from the container with a highlight
// bar over one or two columns of items, moved by the cursor keys and the
// mouse; F1 opens the Options screen. Works on the menu geometry record
// (browser_state.h).
#pragma once

#include <cstdint>

#include "browser/browser_state.h"

namespace zeb4::browser {

struct Browser;

// The wait of one pass of the bar loop; F1's Options screen, opened from
// inside that loop, fades the menu out at this pace.
inline constexpr uint32_t kMenuPollWaitUs = 1;

// Runs one menu from text mode to its fade-out; the result is the geometry's
// selection.
void run_menu(Browser& b);

}  // namespace zeb4::browser
