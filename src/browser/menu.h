// The menu widget: a menu's text screen from the container with a highlight
// bar over one or two columns of items, moved by the cursor keys and the
// mouse; F1 opens the Options screen. Owns the menu geometry record, which
// the menu tree fills before each call and run_menu changes while it runs.
#pragma once

#include <cstdint>

namespace zeb4::control {
struct Magazine;
}

namespace zeb4::browser {

inline constexpr uint8_t kSecondColumnOffset = 26;  // cells from the first column

enum class BarPhase : uint8_t { kToPaint = 0, kShown = 1, kKeyTaken = 2 };

struct MenuGeometry {
  uint32_t menu_screen_offset = 0;
  uint8_t item_count = 1;
  uint8_t items_per_column = 1;
  uint8_t top_row = 1;  // given 1-based; 0-based and column-shifted inside run_menu
  uint8_t column = 1;   // given 1-based; 0-based inside, +26 in the second column
  uint16_t bar_width = 0;
  uint16_t row_stride = 1;
  uint8_t selection = 1;    // in: 1-based first item; out: 1-based item, or 0 after Esc
  uint8_t column_flag = 0;  // 1 while the bar is in the second column
  BarPhase bar_phase = BarPhase::kToPaint;
};

// Runs one menu from text mode to its fade-out; the result is the geometry's
// selection.
void run_menu(control::Magazine& m);

}  // namespace zeb4::browser
