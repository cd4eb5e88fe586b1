/*
 * Resolves a content name to a start state by trying the fixed names first, then the fonts, the
 * songs and last the menu tree. The states build on each other: in_menus passes the intro,
 * at_options adds the options flag, and a font or song is set on top of that. start_item_names
 * puts each catalogue name through the same lookup, so its list follows what the lookup accepts.
 */
#include "control/start_at.h"

#include <algorithm>
#include <vector>

#include "browser/menu_tree.h"
#include "control/catalogue.h"
#include "control/program_state.h"
#include "screen/screen_state.h"

namespace zeb4::control {

namespace {

constexpr uint8_t kMainMenu = 0;

StartAt in_menus() {
  StartAt start;
  start.intro_screens_passed = kIntroScreens;
  return start;
}

StartAt at_options() {
  StartAt start = in_menus();
  start.path.options = true;
  return start;
}

// The section and item of the tree that open a catalogue item, or of the
// section whose menu screen it is.
std::optional<StartAt> in_tree(std::string_view name, uint16_t row) {
  const auto& main = browser::kMenus[kMainMenu];
  // Entry 0 is the main menu itself, so a section's 1-based number is both its index in kMenus and
  // the selection stored in the path.
  for (uint8_t section = 1; section <= main.item_count; ++section) {
    const auto& menu = browser::kMenus[section];
    StartAt start = in_menus();
    start.path.selections[0] = section;
    start.path.count = 1;
    for (const auto& r : kCatalogue) {
      if (r.offset == menu.screen && r.name == name) return start;
    }
    for (uint8_t item = 1; item <= menu.item_count; ++item) {
      std::string_view item_name;
      if (menu.opens == browser::Opens::kArticles) {
        // Items count from 1 but first_item is an index: with first_item 10, item 3 reads entry
        // 12.
        item_name = kCatalogue[menu.first_item + item - 1].name;
      } else {
        // Pictures are listed by offset, so the name comes from the catalogue row with that
        // offset, the last one if several share it.
        const uint32_t offset = kScreenShotPictures[menu.first_item + item - 1];
        for (const auto& r : kCatalogue) {
          if (r.offset == offset) item_name = r.name;
        }
      }
      if (item_name != name) continue;
      start.path.selections[1] = item;
      start.path.count = 2;
      start.path.article_row = row;
      return start;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<StartAt> start_at_item(std::string_view name, uint16_t row) {
  StartAt start;
  if (name == "intro-1") return start;
  if (name == "intro-2" || name == "intro") {
    // "intro" passes both pictures and lands on the article; "intro-2" passes only the first.
    start.intro_screens_passed = name == "intro" ? 2 : 1;
    start.intro_row = row;
    return start;
  }
  if (name == "main-menu") return in_menus();
  if (name == "options") return at_options();
  if (name == "closing") {
    start.closing = true;
    return start;
  }
  if (name == "normal" || name == "small") {
    start = at_options();
    start.font_choice = name == "normal" ? screen::kFontNormal : screen::kFontSmall;
    return start;
  }
  for (uint8_t slot = 1; slot <= kSongSlots; ++slot) {
    const auto song = find_item(name);
    // A song is matched by its offset, and the first slot holding it wins.
    if (!song || song->offset != kSongOffsets[slot - 1u]) continue;
    start = at_options();
    start.song_slot = slot;  // the song playing in Options, as minus and plus choose it
    return start;
  }
  return in_tree(name, row);
}

std::string start_item_names() {
  // Numbered runs as one: cover-1 ... cover-5.
  std::vector<std::string> names;
  std::string run_prefix;
  int run_last = 0;
  const auto end_run = [&] {
    if (run_last > 1) names.back() += " ... " + run_prefix + std::to_string(run_last);
    run_last = 0;
  };
  for (const auto& row : kCatalogue) {
    const std::string name(row.name);
    if (!start_at_item(name) || std::count(names.begin(), names.end(), name) != 0) continue;
    const size_t dash = name.rfind('-');
    // The suffix must be non-empty and all digits, since stoi throws when it finds no number.
    const bool numbered = dash != std::string::npos && dash + 1 < name.size() &&
                          name.find_first_not_of("0123456789", dash + 1) == std::string::npos;
    const std::string prefix = numbered ? name.substr(0, dash + 1) : std::string();
    const int number = numbered ? std::stoi(name.substr(dash + 1)) : 0;
    if (numbered && prefix == run_prefix && number == run_last + 1) {
      run_last = number;
      continue;
    }
    // Must come before the push: end_run extends the last name in the list, turning cover-1 into
    // "cover-1 ... cover-5".
    end_run();
    names.push_back(name);
    run_prefix = prefix;
    run_last = numbered ? number : 0;
  }
  // No later row closes the final run.
  end_run();
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace zeb4::control
