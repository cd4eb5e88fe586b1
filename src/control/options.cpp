#include "control/options.h"

#include "browser/menu.h"
#include "control/catalogue.h"
#include "control/magazine.h"
#include "control/main_sequence.h"
#include "platform/machine.h"
#include "platform/scan_codes.h"
#include "screen/fades.h"
#include "screen/text_mode.h"
#include "screen/vga_ports.h"

namespace zeb4::control {

namespace scan = platform::scan;

const std::array<std::string_view, 10> kOptionsTitles = {
    "Harbour Lights$", "Night Shift$", "Copper Bars$", "Tin Soldier$", "Slow Orbit$",
    "Rain on Glass$",  "Last Train$",  "Normal$",      "Crunched$",    "Small$",
};

namespace {

constexpr size_t kFirstFontName = kSongSlots;

enum class OptionsKey : uint8_t { kPreviousSong, kNextSong, kPreviousFont, kNextFont, kLeave };

struct KeyAction {
  uint8_t scan_code;
  OptionsKey key;
};

// Scan codes as INT 16h returns them; every other key does nothing.
constexpr std::array<KeyAction, 7> kOptionsKeys = {{
    {scan::kMinus, OptionsKey::kPreviousSong},
    {scan::kKeypadMinus, OptionsKey::kPreviousSong},
    {scan::kEquals, OptionsKey::kNextSong},  // = and +
    {scan::kKeypadPlus, OptionsKey::kNextSong},
    {scan::kLeftBracket, OptionsKey::kPreviousFont},
    {scan::kRightBracket, OptionsKey::kNextFont},
    {scan::kEsc, OptionsKey::kLeave},
}};

void print_at(Magazine& m, uint8_t row, std::string_view text) {
  m.pc.video_set_cursor_position(0, row, kValueColumn);
  m.pc.dos_print(text);
}

// The fade step doubles as the mark that the screen is already visible:
// 0 on entry, 64 once faded in; a redisplay then only rewrites it.
void display_step(Magazine& m) {
  m.container.read_item(kOptionsScreen, screen::kTextMemory, uint16_t(kTextScreenBytes));
  const uint8_t slot = m.program.song_slot;
  print_at(m, kTitleRow, kOptionsTitles[slot >= 1 && slot <= kSongSlots ? slot - 1 : 0]);
  const uint8_t font = m.fonts.font_choice;
  const size_t font_name =
      font >= screen::kFontNormal && font <= screen::kFontSmall ? font - screen::kFontNormal : 0;
  print_at(m, kFontRow, kOptionsTitles[kFirstFontName + font_name]);
  if (m.fades.fade_step == 0) screen::fade_in_text_screen(m.pc, m.fades);
}

const KeyAction* wait_for_key(Magazine& m) {
  for (;;) {
    const auto scan_code = uint8_t(m.pc.bios_key_read() >> 8);
    for (const auto& a : kOptionsKeys) {
      if (a.scan_code == scan_code) return &a;
    }
  }
}

// Back to the menu whose screen was shown when F1 was pressed.
void leave(Magazine& m, uint32_t menu_screen) {
  screen::fade_out(m.pc, m.fades, screen::kFadeWaitUs);
  m.menu.menu_screen_offset = menu_screen;
  m.container.read_item(m.menu.menu_screen_offset, screen::kTextMemory, uint16_t(kTextScreenBytes));
  screen::fade_in_text_screen(m.pc, m.fades);
}

}  // namespace

void open_options(Magazine& m) {
  const uint32_t menu_screen = m.menu.menu_screen_offset;
  // At the pace of the menu loop it was opened from: a quick fade.
  screen::fade_out(m.pc, m.fades, browser::kMenuPollWaitUs);
  m.fades.fade_step = 0;
  for (;;) {
    display_step(m);
    const KeyAction* action = wait_for_key(m);
    switch (action->key) {
      case OptionsKey::kPreviousSong: {
        const auto slot = uint8_t(m.program.song_slot - 1);
        // The restart runs here, in place: its dispatch (state 3) continues
        // with the display step of this same loop, so any number of song
        // changes leaves the call depth where it was.
        song_change(m, slot == 0 ? kSongSlots : slot);
        break;
      }
      case OptionsKey::kNextSong: {
        const auto slot = uint8_t(m.program.song_slot + 1);
        song_change(m, slot > kSongSlots ? 1 : slot);
        break;
      }
      case OptionsKey::kPreviousFont: {
        const auto font = uint8_t(m.fonts.font_choice - 1);
        m.fonts.font_choice = font == 0 ? screen::kFontSmall : font;
        screen::select_font(m.pc, m.fonts, m.container);
        break;
      }
      case OptionsKey::kNextFont: {
        const auto font = uint8_t(m.fonts.font_choice + 1);
        m.fonts.font_choice = font > screen::kFontSmall ? screen::kFontNormal : font;
        screen::select_font(m.pc, m.fonts, m.container);
        break;
      }
      case OptionsKey::kLeave:
        leave(m, menu_screen);
        return;
    }
  }
}

}  // namespace zeb4::control
