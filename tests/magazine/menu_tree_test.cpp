// The menu tree: sections, remembered selections, what the items open.
#include "browser/menu_tree.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace zeb4::test {
namespace {

TEST(MenuTree, TheTableHoldsTheEightMenus) {
  const auto& menus = browser::kMenus;
  EXPECT_EQ(menus[0].screen, control::kMainMenuScreen);
  EXPECT_EQ(menus[3].item_count, 11);
  EXPECT_EQ(menus[3].items_per_column, 6);
  EXPECT_EQ(control::kCatalogue[menus[3].first_item + 2].offset, 1'001'928u) << "item 3 of Reviews";
  EXPECT_EQ(control::kCatalogue[menus[6].first_item].offset, 749'928u) << "Consoles item 1";
  EXPECT_EQ(menus[5].items_per_column, 20) << "Strategy has one column";
  EXPECT_EQ(menus[7].opens, browser::Opens::kPictures);
}

TEST(MenuTree, SectionsRememberTheirItemWhileTheyRunAndStartAfreshOnItemOne) {
  TestPc r;
  r.start();
  Walk w(r);
  const auto& reviews = browser::kMenus[3];
  w.add(w.menu_up(control::kMainMenuScreen, 1), kDown);
  w.add(w.menu_up(control::kMainMenuScreen, 2), kDown);
  w.add(w.menu_up(control::kMainMenuScreen, 3), kEnter);
  w.add(w.menu_up(reviews.screen, 1), kRight);
  // Item 7, in the second column, opens its article and comes back there.
  w.add(w.menu_up(reviews.screen, 7), kEnter, [&] {
    EXPECT_EQ(text_attr(*r.pc, 11, 42), 0x17);
    EXPECT_EQ(text_attr(*r.pc, 11, 16), 0x07);
  });
  w.add(w.article_up(control::kCatalogue[reviews.first_item + 6].offset), kEsc);
  w.add(w.menu_up(reviews.screen, 7), kEsc);
  // Esc in the section: the main menu's bar on the section's item.
  w.add(w.menu_up(control::kMainMenuScreen, 3), kEnter,
        [&] { EXPECT_EQ(text_attr(*r.pc, 12, 16), 0x17); });
  w.add(w.menu_up(reviews.screen, 1), kEsc);
  // The gallery: a picture, any key, back on its item.
  for (int i = 0; i < 4; ++i) w.add(w.menu_up(control::kMainMenuScreen, 3 + i), kDown);
  w.add(w.menu_up(control::kMainMenuScreen, 7), kEnter);
  w.add(w.menu_up(control::kScreenShotsMenuScreen, 1), kDown);
  w.add(w.menu_up(control::kScreenShotsMenuScreen, 2), kEnter);
  w.add(w.picture_up(control::kScreenShotPictures[1]), kA);
  w.add(w.menu_up(control::kScreenShotsMenuScreen, 2), kEsc);
  w.add(w.menu_up(control::kMainMenuScreen, 7), kEsc);
  browser::main_menu(r.m->browser);
  EXPECT_EQ(w.next, w.steps.size()) << "the walk ended at step " << w.next;
  EXPECT_EQ(r.m->menu.selection, 0);
}

}  // namespace
}  // namespace zeb4::test
