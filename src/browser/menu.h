// The menu widget: a menu's text screen from the container with a highlight
// bar over one or two columns of items, moved by the cursor keys and the
// mouse; F1 opens the Options screen. Works on the menu geometry record
// (browser_state.h).
#pragma once

#include "browser/browser_state.h"

namespace zeb4::browser {

struct Browser;

// Runs one menu from text mode to its fade-out; the result is the geometry's
// selection.
void run_menu(Browser& b);

}  // namespace zeb4::browser
