// The menu tree: the main menu of seven sections, six article menus and the
// Screen Shots gallery, each with its geometry and what its items open. Each
// menu's remembered selection lives while that menu runs: a section opened
// afresh starts on its first item.
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::browser {

struct Browser;

enum class Opens : uint8_t { kSections, kArticles, kPictures };

struct MenuDefinition {
  uint32_t screen;  // container offset of the menu's text screen image
  uint8_t item_count;
  uint8_t items_per_column;
  uint8_t top_row;  // 1-based
  Opens opens;
  uint16_t first_item;  // catalogue row of item 1 (articles) or gallery index
};

inline constexpr uint8_t kMenuColumn = 17;  // 1-based
inline constexpr uint16_t kMenuBarWidth = 23;
inline constexpr uint16_t kMenuRowStride = 1;

// Index 0 is the main menu; 1..7 the sections in main menu order.
extern const std::array<MenuDefinition, 8> kMenus;

// Runs the main menu until Esc in it.
void main_menu(Browser& b);
// Runs one menu of the tree until Esc in it.
void run_menu_tree(Browser& b, const MenuDefinition& menu);

}  // namespace zeb4::browser
