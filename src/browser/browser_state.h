// The browser's records: the menu geometry (menu.h), the menu on screen as
// run_menu was given it and moves it, and the article reader's record
// (article.h): the article it shows and where it stands in it. Each is
// written by its operation alone; the others read it. Records only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/scan_codes.h"

namespace zeb4::browser {

inline constexpr uint8_t kSecondColumnOffset = 26;  // cells from the first column

enum class BarPhase : uint8_t { kToPaint = 0, kShown = 1, kKeyTaken = 2 };

// What run_menu is given: the menu's text screen and where its items lie.
struct MenuLayout {
  uint32_t menu_screen_offset = 0;
  uint8_t item_count = 1;
  uint8_t items_per_column = 1;
  uint8_t top_row = 1;  // 1-based
  uint8_t column = 1;   // 1-based
  uint16_t bar_width = 0;
  uint16_t row_stride = 1;
};

// The menu on screen: its layout, shifted while run_menu runs, and the bar.
// A record rather than run_menu's locals because others read it while the
// menu runs: F1's Options screen, opened from inside it, redraws that menu's
// screen when it leaves.
struct MenuGeometry {
  uint32_t menu_screen_offset = 0;
  uint8_t item_count = 1;
  uint8_t items_per_column = 1;
  uint8_t top_row = 1;  // given 1-based; 0-based and column-shifted inside run_menu
  uint8_t column = 1;   // given 1-based; 0-based inside, +26 in the second column
  uint16_t bar_width = 0;
  uint16_t row_stride = 1;
  uint8_t selection = 1;  // 1-based until the fade-in, 0-based while the bar runs, then the result
  uint8_t column_flag = 0;  // 1 while the bar is in the second column
  BarPhase bar_phase = BarPhase::kToPaint;
};

// The scroll direction is named by the scan code of its key.
inline constexpr uint8_t kScrollDown = platform::scan::kDown;
inline constexpr uint8_t kScrollUp = platform::scan::kUp;
inline constexpr uint16_t kRunToTop = 0xffff;  // pending scroll of Home
inline constexpr uint16_t kRunToEnd = 0xfffe;  // pending scroll of End
inline constexpr uint8_t kStartRowScan = 2;

// Where an article block lies in the container.
struct ArticleRef {
  uint32_t offset = 0;
  uint32_t length = 0;  // a whole number of 160-byte rows
};

struct Reader {
  ArticleRef article{};  // the article shown last; rows = length / 160
  uint16_t top_article_row = 0;
  uint8_t row_scan = kStartRowScan;
  uint16_t pending_scroll = 0;   // scan lines to go, or kRunToTop / kRunToEnd
  uint8_t scroll_direction = 0;  // kScrollDown, kScrollUp or 0
};

// Choices made for the reader before the run starts (a start at an item):
// each menu of the tree that runs takes the next selection instead of a key,
// so the item is reached through the same calls, and leaves back to the
// same bars, as with the keys.
struct StartPath {
  std::array<uint8_t, 2> selections{};  // 1-based items, outermost menu first
  uint8_t count = 0;                    // selections to take
  uint8_t taken = 0;
  bool options = false;      // then F1 in the menu reached
  uint16_t article_row = 0;  // the top row of the article reached
  // The item reached fades in without the reader's settling wait (0.88 s),
  // so that a preview shows a saved article or picture at once.
  bool no_settle_wait = false;
};

}  // namespace zeb4::browser
