// A run started at an item reaches it through the menus: the item is up with
// the song and font its way gives, and leaving it shows the screens and bars
// that the keys would have left behind.
#include "control/start_at.h"

#include <gtest/gtest.h>

#include "browser/menu_tree.h"
#include "control/main_sequence.h"
#include "fixture.h"

namespace zeb4::test {
namespace {

using control::item;
using control::ItemKind;

struct StartCase {
  const char* name;
  uint16_t row;
  // What is up first, and after each Esc.
  std::vector<std::function<std::function<bool()>(Walk&, control::Magazine&)>> screens;
  uint8_t song_slot;
  uint8_t font_choice;
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name << " row " << c.row;
}

auto menu(uint32_t screen, int bar) {
  return [=](Walk& w, control::Magazine&) { return w.menu_up(screen, bar); };
}
auto article(std::string_view name, uint16_t top_row) {
  return [=](Walk& w, control::Magazine& m) {
    return [up = w.article_up(item(ItemKind::kArticle, name).offset), &m, top_row] {
      return up() && m.reader.top_article_row == top_row;
    };
  };
}
auto picture(uint32_t offset) {
  return [=](Walk& w, control::Magazine&) { return w.picture_up(offset); };
}
auto options(uint8_t slot, uint8_t font) {
  return [=](Walk& w, control::Magazine& m) {
    return [&w, &m, slot, font] {
      return m.fades.fade_step == screen::kFadeLevels &&
             text_char(*w.r.pc, 0, 0) == TestContent::screen_mark(control::kOptionsScreen) &&
             m.program.song_slot == slot && m.fonts.font_choice == font;
    };
  };
}

class StartAtItem : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartAtItem, IsReachedThroughTheMenus) {
  const StartCase& c = GetParam();
  TestPc r("");  // with sound: the song slot is the one loaded
  Walk w(r);
  auto& m = *r.m;
  const auto start = control::start_at_item(c.name, c.row);
  ASSERT_TRUE(start);
  m.start = *start;
  for (const auto& screen : c.screens) w.add(screen(w, m), platform::scan::kEsc);
  w.add([&] { return w.next == c.screens.size(); }, 0,
        [&] {
          EXPECT_EQ(m.program.song_slot, c.song_slot);
          EXPECT_EQ(m.fonts.font_choice, c.font_choice);
        });
  // Each run ends where the walk leaves it: the closing run, or the walk's
  // time limit.
  r.run_until_exit([&] {
    try {
      control::run(m);
    } catch (const platform::HostStop&) {
    }
  });
  EXPECT_EQ(w.next, w.steps.size()) << c.name << ": the walk ended at step " << w.next;
}

const uint32_t kShot2 = control::kScreenShotPictures[1];

INSTANTIATE_TEST_SUITE_P(
    Items, StartAtItem,
    ::testing::Values(
        // The second column of Reviews 2, scrolled: back to its bar, then the
        // main menu's bar on the section.
        StartCase{"reviews2-8",
                  7,
                  {article("reviews2-8", 7), menu(control::kReviews2MenuScreen, 8),
                   menu(control::kMainMenuScreen, 4)},
                  2,
                  3},
        StartCase{"shot-2",
                  0,
                  {picture(kShot2), menu(control::kScreenShotsMenuScreen, 2),
                   menu(control::kMainMenuScreen, 7)},
                  2,
                  3},
        StartCase{"consoles-menu",
                  0,
                  {menu(control::kConsolesMenuScreen, 1), menu(control::kMainMenuScreen, 6)},
                  2,
                  3},
        // A song is shown playing in Options, a font chosen there; Esc goes
        // back to the main menu's first item.
        StartCase{"song-5", 0, {options(5, 3), menu(control::kMainMenuScreen, 1)}, 5, 3},
        StartCase{"normal", 0, {options(2, 1), menu(control::kMainMenuScreen, 1)}, 2, 1},
        StartCase{"intro", 3, {article("intro", 3), menu(control::kMainMenuScreen, 1)}, 2, 3},
        StartCase{"intro-2", 0, {picture(control::kIntroPicture2), article("intro", 0)}, 2, 3},
        // A scroll row past the end stops where the reader can scroll to.
        StartCase{"cover-1",
                  9999,
                  {article("cover-1", 55),  // 78 rows, 23 past the top one on screen
                   menu(control::kCoverStoryMenuScreen, 1)},
                  2,
                  3},
        StartCase{"closing", 0, {picture(control::kClosingPicture)}, 1, 3}),
    [](const auto& p) {
      std::string name = p.param.name;
      std::erase(name, '-');
      return name;
    });

TEST(StartAtItem, NamesNoScreenShows) {
  for (const char* name : {"unused", "blank-row", "cover-9", "", "Cover-1"}) {
    EXPECT_FALSE(control::start_at_item(name)) << name;
  }
}

}  // namespace
}  // namespace zeb4::test

namespace zeb4::test {
namespace {

// Machine time until the article started at is faded in, with and without
// the reader's settling wait of 16 ticks before the fade.
Nanos faded_in_after(bool no_settle_wait) {
  TestPc r(" nosb");
  auto& m = *r.m;
  m.start = *control::start_at_item("cover-2");
  m.start.path.no_settle_wait = no_settle_wait;
  Nanos up = 0;
  Walk w(r);
  w.add(
      [&] {
        return m.reader.article.offset == item("cover-2").offset &&
               m.fades.fade_step == screen::kFadeLevels;
      },
      0, [&] { up = r.pc->now(); });
  r.run_until_exit([&] {
    try {
      control::run(m);
    } catch (const platform::HostStop&) {
    }
  });
  return up;
}

TEST(StartAtItem, WithoutTheSettlingWaitTheArticleFadesInAboutASecondSooner) {
  const Nanos with_wait = faded_in_after(false);
  const Nanos without = faded_in_after(true);
  ASSERT_GT(without, 0);
  // 16 ticks of 54.9 ms: 0.88 s, give or take the tick the wait starts in.
  EXPECT_NEAR(double(with_wait - without) / double(platform::kNanosPerSecond), 0.88, 0.06);
}

}  // namespace
}  // namespace zeb4::test
