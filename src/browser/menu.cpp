/*
 * Shows one menu's text screen and moves a highlight bar over its items until Enter or Esc ends
 * it. run_menu copies the layout into the shared MenuGeometry record, loads the screen under a
 * black palette, fades it in and then polls mouse and keyboard. The helpers work on that record:
 * the selection counts on through both columns while top_row and column shift with the bar, so a
 * step across the column border must also switch the geometry. The old bar has to be cleared
 * before the record changes, since its place is computed from it.
 */
#include "browser/menu.h"

#include <array>

#include "browser/browser.h"
#include "control/catalogue.h"
#include "platform/machine.h"
#include "platform/scan_codes.h"
#include "screen/container_reader.h"
#include "screen/fades.h"
#include "screen/text_mode.h"
#include "screen/vga_ports.h"

namespace zeb4::browser {

namespace scan = platform::scan;

namespace {

constexpr uint8_t kHighlight = 0x10;  // background nibble 1, blue
constexpr uint8_t kForegroundMask = 0x0f;

// The mouse areas of the two columns, in character cells.
constexpr int kFirstAreaLeft = 17, kFirstAreaRight = 38;
constexpr int kSecondAreaLeft = 42, kSecondAreaRight = 63;
constexpr int kPixelsPerCell = 8;
// Compared for equality, so a click with a second button held down does not move the bar.
constexpr uint16_t kLeftButtonAlone = 1;

enum class MenuKey : uint8_t { kOptions, kLeave, kOpen, kDown, kUp, kLeft, kRight };

struct KeyAction {
  uint8_t scan_code;
  MenuKey key;
};

// Scan codes as port 60h has them when the key is taken.
constexpr std::array<KeyAction, 7> kMenuKeys = {{
    {scan::kF1, MenuKey::kOptions},
    {scan::kEsc, MenuKey::kLeave},
    {scan::kEnter, MenuKey::kOpen},
    {scan::kDown, MenuKey::kDown},
    {scan::kUp, MenuKey::kUp},
    {scan::kLeft, MenuKey::kLeft},
    {scan::kRight, MenuKey::kRight},
}};

uint8_t column_shift(const MenuGeometry& g) {
  return uint8_t(g.items_per_column * g.row_stride);
}

// Lowering top_row by a whole column lets paint_bar go on adding the full selection. With 3 items
// per column and a 0-based top row of 12, item 3 gets top row 9 and lands on row 9 + 3 = 12, level
// with item 0.
void to_second_column(MenuGeometry& g) {
  g.column_flag = 1;
  g.column = uint8_t(g.column + kSecondColumnOffset);
  g.top_row = uint8_t(g.top_row - column_shift(g));
}

void to_first_column(MenuGeometry& g) {
  g.column_flag = 0;
  g.column = uint8_t(g.column - kSecondColumnOffset);
  g.top_row = uint8_t(g.top_row + column_shift(g));
}

// Sets the high nibble of the bar cells' attributes; characters stay.
void paint_bar(Browser& b, uint8_t background) {
  const MenuGeometry& g = b.menu;
  const auto row = uint8_t(g.top_row + g.selection * g.row_stride);
  for (uint16_t i = 0; i < g.bar_width; ++i) {
    const auto cell = uint16_t(row * screen::kTextColumns + g.column + i);
    // The attribute byte follows the character byte. Only its low nibble is kept, so 0x0f becomes
    // 0x1f under the bar and 0x0f again with background 0.
    uint8_t* attribute = screen::text_cell(b.pc, cell) + 1;
    *attribute = uint8_t((*attribute & kForegroundMask) | background);
  }
}

void mouse_hit_test(Browser& b, const platform::MouseState& mouse) {
  MenuGeometry& g = b.menu;
  const int cx = mouse.x / kPixelsPerCell;
  const int cy = mouse.y / kPixelsPerCell;
  // Row of item 0 of the first column, whichever column the bar is in.
  const int first_row = g.column_flag ? uint8_t(g.top_row + column_shift(g)) : g.top_row;
  // Cells 39 to 41, between the columns, pass this test but leave target at -1 below.
  if (cx < kFirstAreaLeft || cx > kSecondAreaRight || cy < first_row) return;
  const int r = cy - first_row;
  int target = -1;
  if (cx <= kFirstAreaRight) {
    if (r < g.items_per_column && r < g.item_count) target = r;
  } else if (cx >= kSecondAreaLeft) {
    // With 5 items at 3 per column, rows 0 and 1 here are items 3 and 4; row 2 would be 5 and is
    // refused.
    if (r + g.items_per_column < g.item_count) target = r + g.items_per_column;
  }
  if (target < 0) return;
  paint_bar(b, 0);
  const uint8_t target_column = target >= g.items_per_column ? 1 : 0;
  if (target_column != g.column_flag) {
    if (target_column) {
      to_second_column(g);
    } else {
      to_first_column(g);
    }
  }
  g.selection = uint8_t(target);
  paint_bar(b, kHighlight);
  // A click only moves the bar; opening the item still takes Enter.
  g.bar_phase = BarPhase::kShown;
}

// Returns true when the key leaves the menu.
bool act_on_key(Browser& b, uint8_t scan_code) {
  MenuGeometry& g = b.menu;
  const KeyAction* action = nullptr;
  for (const auto& a : kMenuKeys) {
    if (a.scan_code == scan_code) action = &a;
  }
  if (!action) return false;  // the bar is only painted again
  switch (action->key) {
    case MenuKey::kOptions:
      b.open_options();
      return false;
    case MenuKey::kLeave:
      g.selection = 0;
      return true;
    case MenuKey::kOpen:
      g.selection = uint8_t(g.selection + 1);
      return true;
    case MenuKey::kDown:
      if (g.selection + 1 >= g.item_count) return false;
      ++g.selection;
      // With 3 items per column, the step from 2 to 3 goes from the foot of the first column to
      // the head of the second.
      if (g.selection == g.items_per_column && g.column_flag == 0) to_second_column(g);
      return false;
    case MenuKey::kUp:
      if (g.selection == 0) return false;
      --g.selection;
      if (g.selection + 1 == g.items_per_column && g.column_flag == 1) to_first_column(g);
      return false;
    case MenuKey::kLeft:
      if (g.column_flag == 0) return false;
      g.selection = uint8_t(g.selection - g.items_per_column);
      to_first_column(g);
      return false;
    case MenuKey::kRight:
      // Right needs an item level with the bar: of 5 items at 3 per column, item 2 would lead to
      // 5, so the bar stays.
      if (g.column_flag == 1 || g.selection + g.items_per_column >= g.item_count) return false;
      g.selection = uint8_t(g.selection + g.items_per_column);
      to_second_column(g);
      return false;
  }
  return false;
}

}  // namespace

uint8_t run_menu(Browser& b, const MenuLayout& layout, uint8_t first_item, bool options_at_once) {
  auto& pc = b.pc;
  MenuGeometry& g = b.menu;
  g = MenuGeometry{};
  g.menu_screen_offset = layout.menu_screen_offset;
  g.item_count = layout.item_count;
  g.items_per_column = layout.items_per_column;
  g.top_row = layout.top_row;
  g.column = layout.column;
  g.bar_width = layout.bar_width;
  g.row_stride = layout.row_stride;
  g.selection = first_item;

  // Both numbers are still 1-based here, hence the plain "greater than": with 3 per column, item 4
  // is the first of the second column.
  if (g.selection > g.items_per_column) {
    // Coming back to an item of the second column.
    to_second_column(g);
  } else {
    g.column_flag = 0;
  }
  screen::retrace_wait(pc);
  screen::set_text_mode(pc, b.fonts, b.container);
  screen::retrace_wait(pc);
  screen::hide_cursor(pc);
  // Black before the cells are written, so that the menu stays unseen until the fade-in.
  screen::black_palette(pc);
  b.container.read_item(g.menu_screen_offset, screen::kTextMemory,
                        uint16_t(control::kTextScreenBytes));
  g.top_row = uint8_t(g.top_row - 1);
  g.column = uint8_t(g.column - 1);
  if (options_at_once) {
    b.open_options();  // fades in over the unseen menu, and back into it
  } else {
    screen::fade_in_text_screen(pc, b.fades);
  }
  g.selection = uint8_t(g.selection - 1);
  g.bar_phase = BarPhase::kToPaint;

  for (;;) {
    screen::microsecond_wait(pc, kMenuPollWaitUs);
    if (g.bar_phase == BarPhase::kToPaint) {
      paint_bar(b, kHighlight);
      g.bar_phase = BarPhase::kShown;
      continue;
    }
    const platform::MouseMotion motion = pc.mouse_motion();
    if (int16_t(motion.dx + motion.dy) != 0) {
      pc.mouse_show();
      const platform::MouseState mouse = pc.mouse_state();
      if (mouse.buttons == kLeftButtonAlone) mouse_hit_test(b, mouse);
    }
    if (!pc.bios_key_peek()) continue;
    pc.bios_key_read();
    g.bar_phase = BarPhase::kKeyTaken;
    // Cleared while the selection still names the old row. A leaving key breaks out before the
    // next painting, so the menu fades out without its bar.
    paint_bar(b, 0);
    g.bar_phase = BarPhase::kToPaint;
    pc.mouse_hide();
    // The action follows the keyboard's last byte, not the BIOS key: a key
    // released by now leaves its release code, which matches nothing.
    if (act_on_key(b, pc.in8(screen::kKeyboardData))) break;
  }

  b.fades.fade_source = b.fades.saved_text_palette;
  screen::fade_out(pc, b.fades, screen::kFadeWaitUs);
  return g.selection;
}

}  // namespace zeb4::browser
