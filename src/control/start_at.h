// Where a run starts when the reader is to be put at an item (zeb4
// --start-at, the preview): the intro screens passed over, the selections
// the menus take, and the song and font chosen. The run reaches the item
// through the magazine's own calls, so that leaving it gives the menus,
// bars, font and song that reading there by the keys gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "browser/browser_state.h"

namespace zeb4::control {

inline constexpr uint8_t kIntroScreens = 3;  // two pictures, then the intro article

struct StartAt {
  uint8_t intro_screens_passed = 0;  // 0 starts at the first picture
  uint16_t intro_row = 0;            // the intro article's top row
  bool closing = false;              // straight to the closing run
  browser::StartPath path;
  uint8_t song_slot = 0;    // 0: the song slot the magazine starts with
  uint8_t font_choice = 0;  // 0: the font the magazine starts with
};

// The start at an item by its content name (cover-1, shot-2, main-menu,
// options, song-3, normal, closing, ...), at `row` when it is an article;
// nothing for a name no screen shows.
std::optional<StartAt> start_at_item(std::string_view name, uint16_t row = 0);

// Every name start_at_item takes, comma-separated, for messages.
std::string start_item_names();

}  // namespace zeb4::control
