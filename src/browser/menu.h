// The menu widget: a menu's text screen from the container with a highlight
// bar over one or two columns of items, moved by the cursor keys and the
// mouse; F1 opens the Options screen. Keeps the menu on screen in the menu
// geometry record (browser_state.h).
#pragma once

#include <cstdint>

#include "browser/browser_state.h"

namespace zeb4::browser {

struct Browser;

// The wait of one pass of the bar loop; F1's Options screen, opened from
// inside that loop, fades the menu out at this pace.
inline constexpr uint32_t kMenuPollWaitUs = 1;

// Runs one menu from text mode to its fade-out, the bar first on
// `first_item` (1-based). Returns the item chosen (1-based), or 0 after Esc.
// `options_at_once`: F1 before the menu is seen (a start at Options), which
// leaves back into the menu, shown.
uint8_t run_menu(Browser& b, const MenuLayout& layout, uint8_t first_item,
                 bool options_at_once = false);

}  // namespace zeb4::browser
