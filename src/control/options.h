// The Options screen: the song title and the font name written into the
// Options text screen, minus/plus change the song through the main
// sequence's song change, [ and ] the font. Keeps no record: the menu screen
// it was opened from is redrawn when it is left.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zeb4::control {

struct Magazine;

// Where the song title and the font name are written on the Options screen.
inline constexpr uint8_t kTitleRow = 13, kFontRow = 17, kValueColumn = 40;

// The title table: seven song titles for slots 1..7, then the font names for
// font choices 1..3, each '$'-terminated for the DOS print service.
extern const std::array<std::string_view, 10> kOptionsTitles;

// Entered from run_menu on F1; returns into that menu's loop when the reader
// leaves with Esc, with the menu's screen shown again.
void open_options(Magazine& m);

}  // namespace zeb4::control
