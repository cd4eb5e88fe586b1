/*
 * Walks the menus as nested calls: each level shows its menu, opens the chosen item and shows the
 * menu again when that item returns, until Esc. A section is opened by calling run_menu_tree
 * again, so the call stack holds the way back and each level's last selection. Selections planned
 * in the shared StartPath are used up one per level through its taken count, in place of showing
 * the menu.
 */
#include "browser/menu_tree.h"

#include <algorithm>
#include <string_view>

#include "browser/article.h"
#include "browser/browser.h"
#include "browser/menu.h"
#include "control/catalogue.h"
#include "screen/container_reader.h"
#include "screen/picture.h"

namespace zeb4::browser {

namespace {

// Meant for constant expressions, where reaching the throw stops the build. "cover-1" gives 15:
// seven songs, the intro and seven Consoles articles come before it.
constexpr uint16_t catalogue_row(std::string_view name) {
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    if (control::kCatalogue[i].name == name) return uint16_t(i);
  }
  throw "no such catalogue item";
}

// The articles of a section are consecutive catalogue rows.
constexpr bool articles_follow(const MenuDefinition& menu) {
  // The reader needs whole 160-byte rows, so each length is checked as well as the kind.
  for (uint16_t k = 0; k < menu.item_count; ++k) {
    const auto& row = control::kCatalogue[menu.first_item + k];
    if (row.kind != control::ItemKind::kArticle || row.length % control::kRowBytes != 0) {
      return false;
    }
  }
  return true;
}

constexpr std::array<MenuDefinition, 8> make_menus() {
  return {{
      {control::kMainMenuScreen, 7, 7, 11, Opens::kSections, 1},
      {control::kCoverStoryMenuScreen, 5, 3, 13, Opens::kArticles, catalogue_row("cover-1")},
      {control::kPreviewsMenuScreen, 6, 3, 13, Opens::kArticles, catalogue_row("previews-1")},
      {control::kReviewsMenuScreen, 11, 6, 12, Opens::kArticles, catalogue_row("reviews-1")},
      {control::kReviews2MenuScreen, 12, 6, 12, Opens::kArticles, catalogue_row("reviews2-1")},
      {control::kStrategyMenuScreen, 2, 20, 13, Opens::kArticles, catalogue_row("strategy-1")},
      {control::kConsolesMenuScreen, 7, 4, 12, Opens::kArticles, catalogue_row("consoles-1")},
      {control::kScreenShotsMenuScreen, 8, 4, 12, Opens::kPictures, 0},
  }};
}

constexpr std::array<MenuDefinition, 8> kMenuTable = make_menus();
// Leaves out the first and last menus, whose items are not articles; the main menu and Screen
// Shots must therefore stay at the ends of the table.
static_assert(std::all_of(kMenuTable.begin() + 1, kMenuTable.end() - 1, articles_follow));

// The start's next selection, taken as if Enter had chosen it; 0 when the
// reader chooses.
uint8_t take_planned_selection(StartPath& start) {
  // A planned selection must not be 0, which the caller reads as no plan.
  if (start.taken >= start.count) return 0;
  return start.selections[start.taken++];
}

void open_item(Browser& b, const MenuDefinition& menu, uint8_t item, bool planned) {
  // Only the item the start reaches opens where the start says.
  const auto settle = planned && b.start.taken == b.start.count && b.start.no_settle_wait
                          ? screen::Settle::kAtOnce
                          : screen::Settle::kWait;
  switch (menu.opens) {
    case Opens::kSections:
      // Index 0 is the main menu itself, so the 1-based item is the section's index as it stands.
      run_menu_tree(b, kMenus[item]);
      return;
    case Opens::kArticles: {
      // Item 2 of Cover Story is row 15 + 2 - 1 = 16, "cover-2".
      const auto& row = control::kCatalogue[menu.first_item + item - 1];
      const ArticleStart start{planned ? b.start.article_row : uint16_t(0), settle};
      show_article(b, {row.offset, row.length}, ReaderMode::kReading, start);
      return;
    }
    case Opens::kPictures: {
      const uint32_t picture = control::kScreenShotPictures[menu.first_item + item - 1];
      screen::show_picture(b.pc, {picture, picture + control::kPictureBytes}, b.fades, b.fonts,
                           b.container, settle);
      return;
    }
  }
}

}  // namespace

const std::array<MenuDefinition, 8> kMenus = kMenuTable;

void run_menu_tree(Browser& b, const MenuDefinition& menu) {
  const MenuLayout layout{menu.screen, menu.item_count, menu.items_per_column, menu.top_row,
                          kMenuColumn, kMenuBarWidth,   kMenuRowStride};
  uint8_t remembered = 1;
  for (;;) {
    // With selections {1, 3} the main menu takes 1 and Cover Story takes 3, opening "cover-3".
    // Leaving it shows Cover Story with the bar on 3, and Esc there shows the main menu with the
    // bar on 1.
    const uint8_t planned = take_planned_selection(b.start);
    if (planned != 0) {
      remembered = planned;  // the menu is not shown on the way through
    } else {
      const bool options = b.start.options && b.start.taken == b.start.count;
      // Cleared before the menu runs, so the planned F1 happens once.
      b.start.options = b.start.options && !options;
      remembered = run_menu(b, layout, remembered, options);
    }
    if (remembered == 0) return;
    open_item(b, menu, std::min(remembered, menu.item_count), planned != 0);
  }
}

void main_menu(Browser& b) {
  run_menu_tree(b, kMenus[0]);
}

}  // namespace zeb4::browser
