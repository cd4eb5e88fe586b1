// The menu widget: keys, columns, the mouse hit test, the bar in text memory.
#include "browser/menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "browser/menu_tree.h"
#include "fixture.h"

namespace zeb4::test {
namespace {

// A menu's fade-in is done about 0.45 s after the call.
constexpr Nanos kShown = ms(600);
constexpr Nanos kKeyGap = ms(100);

struct Menu {
  // The Consoles menu: 7 items, 4 per column, first item on row 12.
  explicit Menu(uint8_t selection = 1, uint8_t items = 7, uint8_t per_column = 4)
      : layout{control::kConsolesMenuScreen, items, per_column, 12, browser::kMenuColumn,
               browser::kMenuBarWidth,       1},
        first_item(selection) {
    r.start();
  }
  // Taps the keys one after another, then Enter; returns the result.
  int choose(const std::vector<uint8_t>& keys, bool enter = true, Nanos from = kShown) {
    Nanos t = from;
    for (uint8_t k : keys) {
      r.host.tap(t, k);
      t += kKeyGap;
    }
    if (enter) r.host.tap(t, kEnter);
    return browser::run_menu(r.m->browser, layout, first_item);
  }
  browser::MenuLayout layout;
  uint8_t first_item;
  TestPc r;
};

TEST(Menu, KeysMoveTheBarWithoutWrappingAndAcrossColumns) {
  struct Case {
    uint8_t start;
    std::vector<uint8_t> keys;
    int result;
  };
  const std::vector<Case> cases = {
      {1, {}, 1},
      {1, {kUp}, 1},                              // no wrap at the first item
      {1, {kDown, kDown, kDown, kDown}, 5},       // into the second column
      {1, {kDown, kDown, kDown, kDown, kUp}, 4},  // back to the first column
      {1, {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown}, 7},  // no wrap at the end
      {1, {kRight}, 5},
      {1, {kDown, kDown, kDown, kRight}, 4},  // no item 8 beside item 4
      {1, {kRight, kRight}, 5},               // nothing in the second column
      {1, {kRight, kDown, kLeft}, 2},
      {1, {kLeft}, 1},
      {6, {}, 6},  // starts in the second column
      {6, {kLeft}, 2},
      {6, {kUp, kUp}, 4},
      {4, {kA, kSpace}, 4},  // other keys only repaint
  };
  for (const auto& c : cases) {
    Menu menu(c.start);
    EXPECT_EQ(menu.choose(c.keys), c.result)
        << "start " << int(c.start) << ", keys " << c.keys.size();
  }
}

TEST(Menu, EscReturnsZeroAndTheScreenFadesOut) {
  Menu menu(3);
  EXPECT_EQ(menu.choose({kDown, kEsc}, false), 0);
  EXPECT_EQ(menu.r.m->fades.fade_step, screen::kFadedOut);
  auto dac = menu.r.pc->snapshot().dac;
  EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](uint8_t v) { return v == 0; }));
}

TEST(Menu, OneColumnMenuIgnoresRightAndTheSecondArea) {
  // The Strategy menu: two items, 20 per column.
  Menu menu(1, 2, 20);
  EXPECT_EQ(menu.choose({kRight, kDown, kDown, kRight}), 2);
}

TEST(Menu, TheBarIsTheHighlightAttributeInTextMemory) {
  Menu menu(6);  // second column, second row: screen row 12, columns 42..64
  std::vector<uint8_t> shown, after_key;
  menu.r.host.at(kShown, [&](platform::Machine& pc) {
    for (int c = 41; c <= 65; ++c) shown.push_back(text_attr(pc, 12, c));
  });
  menu.r.host.tap(kShown + ms(10), kUp);
  menu.r.host.at(kShown + ms(60), [&](platform::Machine& pc) {
    after_key.push_back(text_attr(pc, 12, 42));
    after_key.push_back(text_attr(pc, 11, 42));
    after_key.push_back(text_char(pc, 11, 42));
  });
  EXPECT_EQ(menu.choose({}, true, kShown + ms(200)), 5);
  std::vector<uint8_t> expected(25, 0x17);
  expected.front() = expected.back() = 0x07;
  EXPECT_EQ(shown, expected);
  const uint8_t mark = TestContent::screen_mark(control::kConsolesMenuScreen);
  EXPECT_EQ(after_key, (std::vector<uint8_t>{0x07, 0x17, mark}));
}

TEST(Menu, AReleasedKeysCodeIsLost) {
  Menu menu;
  // Press and release before the menu looks: the BIOS has the key, port 60h
  // its release code.
  menu.r.host.at(kShown, [](platform::Machine& pc) {
    pc.key_event(kDown, true, true);
    pc.key_event(kDown, false, true);
  });
  EXPECT_EQ(menu.choose({}), 1);
}

TEST(Menu, LeftButtonDragSelectsByTheHitTest) {
  struct Case {
    int cx, cy;
    uint16_t buttons;
    int result;
  };
  // Item 1 is on row 11 (0-based), items 5-7 at columns 42 on.
  for (Case c : {Case{17, 11, 1, 1}, Case{38, 14, 1, 4}, Case{42, 11, 1, 5}, Case{63, 13, 1, 7},
                 Case{30, 13, 1, 3}, Case{16, 12, 1, 2}, Case{64, 12, 1, 2}, Case{39, 13, 1, 2},
                 Case{41, 13, 1, 2}, Case{42, 14, 1, 2}, Case{20, 15, 1, 2}, Case{20, 10, 1, 2},
                 Case{20, 13, 3, 2}, Case{20, 13, 2, 2}}) {
    Menu menu(2);
    menu.r.host.at(kShown, [c](platform::Machine& pc) {
      if (c.buttons & 1) pc.mouse_button(0, true);
      if (c.buttons & 2) pc.mouse_button(1, true);
      pc.mouse_move_to(c.cx * 8, c.cy * 8);
      pc.mouse_move(1, 0);
    });
    menu.r.host.at(kShown + ms(50), [](platform::Machine& pc) {
      pc.mouse_button(0, false);
      pc.mouse_button(1, false);
    });
    EXPECT_EQ(menu.choose({}, true, kShown + ms(100)), c.result)
        << c.cx << "," << c.cy << " buttons " << c.buttons;
  }
}

TEST(Menu, AClickWithoutMotionIsNotSeen) {
  Menu menu(2);
  menu.r.host.at(ms(100), [](platform::Machine& pc) { pc.mouse_move_to(20 * 8, 13 * 8); });
  menu.r.host.at(kShown, [](platform::Machine& pc) { pc.mouse_button(0, true); });
  EXPECT_EQ(menu.choose({}), 2);
}

}  // namespace
}  // namespace zeb4::test
