// The Options screen: song and font keys, the values written into the
// screen, leaving back into the menu, and restarts that never nest.
#include "control/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/menu.h"
#include "browser/menu_tree.h"
#include "fixture.h"
#include "music/music.h"

namespace zeb4::test {
namespace {

// The Options screen is faded in about 0.45 s after it opens.
constexpr Nanos kShown = ms(600);

// Indexes 0 to 6 are the songs, so slot s is title s - 1. Indexes 7 to 9 are the fonts, so font
// choice f is title 6 + f.
std::string title(size_t i) {
  std::string s(control::kOptionsTitles[i]);
  s.pop_back();  // the '$'
  return s;
}

// Row 13 or 17 from column 40: the value, then the screen image's own cells.
std::string expected_value(size_t i, int width) {
  // The test container fills the Options screen with this one character, so cells the title
  // doesn't cover must show it again. A title of 6 characters in a width of 16 is followed by 10
  // marks. The title may not be longer than the width, or the unsigned subtraction below wraps
  // round.
  const uint8_t mark = TestContent::screen_mark(control::kOptionsScreen);
  std::string s = title(i);
  return s + std::string(size_t(width) - s.size(), char(mark));
}

struct OptionsScreen {
  OptionsScreen() {
    r.start();
    r.m->menu.menu_screen_offset = control::kConsolesMenuScreen;
    r.m->fades.fade_source = r.m->fades.saved_text_palette;
  }
  // Taps the keys 100 ms apart from kShown on, probes, then Esc.
  void run(const std::vector<uint8_t>& keys) {
    Nanos t = kShown;
    for (uint8_t k : keys) {
      r.host.tap(t, k);
      t += ms(100);
    }
    r.host.at(t, [this](platform::Machine& pc) {
      song_row = text_string(pc, 13, 40, 16);
      font_row = text_string(pc, 17, 40, 16);
      screen_mark = text_char(pc, 0, 0);
    });
    r.host.tap(t + ms(20), kEsc);
    control::open_options(*r.m);
  }
  TestPc r;
  std::string song_row, font_row;
  uint8_t screen_mark = 0;
};

TEST(Options, SongKeysStepThroughTheSevenSlotsOnBothKeyboards) {
  struct Case {
    uint8_t slot;
    uint8_t key;
    uint8_t expected;
  };
  for (Case c : {Case{1, kMinus, 7}, Case{1, kKeypadMinus, 7}, Case{7, kEquals, 1},
                 Case{7, kKeypadPlus, 1}, Case{3, kMinus, 2}, Case{3, kKeypadPlus, 4}}) {
    OptionsScreen o;
    o.r.m->program.song_slot = c.slot;
    o.run({c.key});
    EXPECT_EQ(o.r.m->program.song_slot, c.expected) << int(c.slot) << " key " << int(c.key);
    EXPECT_EQ(o.r.m->program.state, control::RunState::kBackToOptions);
    EXPECT_EQ(o.song_row, expected_value(c.expected - 1u, 16));
  }
}

TEST(Options, FontKeysWrapAndShowAtOnce) {
  struct Case {
    uint8_t font;
    uint8_t key;
    uint8_t expected;
  };
  for (Case c : {Case{3, kRightBracket, 1}, Case{1, kLeftBracket, 3}, Case{2, kRightBracket, 3},
                 Case{2, kLeftBracket, 1}}) {
    OptionsScreen o;
    o.r.m->fonts.font_choice = c.font;
    o.run({c.key});
    EXPECT_EQ(o.r.m->fonts.font_choice, c.expected);
    // The font titles follow the seven songs: choice 1 is index 7, choice 3 is index 9.
    EXPECT_EQ(o.font_row, expected_value(6u + c.expected, 16));
    EXPECT_EQ(o.r.m->program.state, control::RunState::kFirstRun) << "no song change";
  }
}

TEST(Options, AShorterTitleReplacesALongerOneCleanly) {
  OptionsScreen o;
  o.r.m->program.song_slot = 6;
  o.r.m->fonts.font_choice = 2;
  // Guards the test itself. Slot 6 steps to 7 and font 2 steps to 3, and leftover characters could
  // only show if the new title is shorter than the old one.
  ASSERT_GT(title(5).size(), title(6).size());
  ASSERT_GT(title(8).size(), title(9).size());  // Crunched, Small
  o.run({kEquals, kRightBracket});
  EXPECT_EQ(o.song_row, expected_value(6, 16));
  EXPECT_EQ(o.font_row, expected_value(9, 16));
}

TEST(Options, OtherKeysDoNothingAndOutOfRangeValuesShowTheFirst) {
  OptionsScreen o;
  // 0 and 9 lie outside the ranges 1 to 7 and 1 to 3. The screen shows the first title for each,
  // but the stored values must stay as they were: display does not correct them.
  o.r.m->program.song_slot = 0;
  o.r.m->fonts.font_choice = 9;
  o.run({kF1, kA, kEnter, kSpace, kDown, kPageDown});
  EXPECT_EQ(o.r.m->program.song_slot, 0);
  EXPECT_EQ(o.r.m->fonts.font_choice, 9);
  EXPECT_EQ(o.r.m->program.state, control::RunState::kFirstRun);
  EXPECT_EQ(o.song_row, expected_value(0, 16));
  EXPECT_EQ(o.font_row, expected_value(7, 16));
  EXPECT_EQ(o.screen_mark, TestContent::screen_mark(control::kOptionsScreen));
  // Left: the menu's screen is back and faded in.
  EXPECT_EQ(text_char(*o.r.pc, 0, 0), TestContent::screen_mark(control::kConsolesMenuScreen));
  EXPECT_EQ(o.r.m->menu.menu_screen_offset, control::kConsolesMenuScreen);
  EXPECT_EQ(o.r.m->fades.fade_step, screen::kFadeLevels);
}

TEST(Options, SongChangesNeitherFlashNorRecaptureNorNest) {
  OptionsScreen o;
  const screen::Palette saved = o.r.m->fades.saved_text_palette;
  // The shallowest stack address seen while the screen waits for a key: the
  // call depth of the key loop.
  std::vector<uintptr_t> depth(3, 0);
  // The callback runs on top of whatever calls are active, so the address of its local variable
  // tells how deep they are. The stack grows downwards, so the highest address is the shallowest
  // moment. The index is captured by value because the callback outlives this call.
  const auto measure = [&](size_t i) {
    return [&depth, i](platform::Machine&) {
      volatile int local = 0;
      depth[i] = std::max(depth[i], reinterpret_cast<uintptr_t>(&local));
    };
  };
  bool dac_dimmed = false;
  // Keys from 0.6 s, 100 ms apart: one song change at 1.0 s, five more
  // from 1.3 s; the others do nothing.
  const std::vector<uint8_t> keys = {kA, kA,      kA,      kA,      kEquals, kA,
                                     kA, kEquals, kEquals, kEquals, kEquals, kEquals,
                                     kA, kA,      kA,      kA,      kA};
  // The windows fit between the keys: the first ends before the change at 1.0 s, the second lies
  // before the next at 1.3 s, and the third starts after the last at 1.7 s.
  o.r.host.every(ms(700), ms(950), ms(1), measure(0));
  o.r.host.every(ms(1050), ms(1250), ms(1), measure(1));
  o.r.host.every(ms(1850), ms(2250), ms(1), measure(2));
  o.r.host.every(ms(1000), ms(1800), ms(1), [&](platform::Machine& pc) {
    // Red of DAC entry 7 at the end of a fade-in is the saved value times 63/64, so a saved 42
    // shows as 41. The flag keeps a single deviation in any of the samples.
    dac_dimmed |= pc.snapshot().dac[7 * 3] != uint8_t(saved[7 * 3] * 63 >> 6);
  });
  o.r.host.at(ms(1150), [&](platform::Machine&) { EXPECT_EQ(o.r.m->program.song_slot, 3); });
  o.run(keys);
  EXPECT_EQ(o.r.m->program.song_slot, 1) << "2 + 6, past 7 to 1";
  EXPECT_FALSE(dac_dimmed) << "a song change rewrites the screen without a fade";
  EXPECT_EQ(o.r.m->fades.saved_text_palette, saved);
  // Without a first sample all three entries could be 0 and the comparisons below would pass
  // without measuring anything.
  ASSERT_NE(depth[0], 0u);
  // Equal depth means the key loop was reached again by returning, not by a call from inside
  // itself. Nesting would push the address lower with each change.
  EXPECT_EQ(depth[1], depth[0]);
  EXPECT_EQ(depth[2], depth[0]);
}

TEST(Options, F1InAMenuComesBackOnTheSameItemAfterSongAndFontChanges) {
  TestPc r;
  r.start();
  const browser::MenuLayout reviews{control::kReviewsMenuScreen, 11, 6, 12, browser::kMenuColumn,
                                    browser::kMenuBarWidth,      1};
  r.host.tap(ms(600), kUp);
  r.host.tap(ms(700), kF1);
  r.host.tap(ms(1400), kMinus);
  r.host.tap(ms(1500), kRightBracket);
  r.host.tap(ms(1600), kKeypadMinus);
  r.host.tap(ms(1700), kEsc);
  uint8_t bar = 0, beside = 0, mark = 0;
  r.host.at(ms(2600), [&](platform::Machine& pc) {
    bar = text_attr(pc, 11, 42);
    beside = text_attr(pc, 12, 42);
    mark = text_char(pc, 0, 0);
  });
  r.host.tap(ms(2700), kEnter);
  // Item 8: second column, second row; Up takes it to the first (row 11).
  EXPECT_EQ(browser::run_menu(r.m->browser, reviews, 8), 7);
  EXPECT_EQ(bar, 0x17);
  EXPECT_EQ(beside, 0x07);
  EXPECT_EQ(mark, TestContent::screen_mark(control::kReviewsMenuScreen));
  EXPECT_EQ(r.m->program.song_slot, 7);
  EXPECT_EQ(r.m->fonts.font_choice, screen::kFontNormal);
}

}  // namespace
}  // namespace zeb4::test
