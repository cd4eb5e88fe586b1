// The whole magazine on the test container, from start-up to the exit:
// every screen kind, every menu, an article of every section, a picture,
// the Options screen and the closing run.
#include <gtest/gtest.h>

#include <string>

#include "browser/menu_tree.h"
#include "control/main_sequence.h"
#include "control/options.h"
#include "fixture.h"
#include "music/music.h"
#include "platform/vga_render.h"

namespace zeb4::test {
namespace {

// True when the rendered frame shows picture `index` at the end of its fade-in.
bool shows_picture(platform::Machine& pc, int index) {
  // Only every 7th row and 5th column are compared, 69 * 128 = 8832 points instead of 307,200,
  // because this check runs inside the walk for several pictures.
  platform::Frame f;
  pc.render(f);
  // The size is checked before any pixel is read, since the index below assumes a 640-wide frame
  // with 480 rows.
  if (f.width != 640 || f.height != 480) return false;
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 5) {
      const int p = TestContent::pixel(index, x, y);
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        const auto v = uint8_t(TestContent::palette_value(index, p * 3 + c) * 63 >> 6);
        rgb = rgb << 8 | platform::dac_to_8bit(v);
      }
      if (f.rgb[size_t(y * 640 + x)] != rgb) return false;
    }
  }
  return true;
}

// Titles count from 0 with the songs first, so song slot 2 is title(1). The last character is the
// '$' that ends a DOS string and never reaches the screen.
std::string title(size_t i) {
  std::string s(control::kOptionsTitles[i]);
  s.pop_back();
  return s;
}

class WholeRun : public ::testing::TestWithParam<const char*> {};

// The steps are only queued here; nothing happens until control::run starts the machine. Each one
// has a condition to wait for, a key to press (0 for none) and, in some, checks on the screen that
// is up. Locals captured by reference must therefore outlive the run.
TEST_P(WholeRun, FromTheIntroThroughEveryMenuToTheClosingRun) {
  const bool sound = std::string(GetParam()).empty();
  TestPc r(GetParam());
  Walk w(r);
  auto& m = *r.m;
  const auto song_offset = [&] { return m.music.module.file_offset; };
  // Without sound no module is loaded.
  const auto heard = [&](uint32_t offset) { return sound ? offset : 0u; };
  // INT 1Ch is the BIOS timer's user hook, and it should be taken exactly when sound is on.
  const auto hooked = [&] { return r.pc->snapshot().int1c_hooked; };

  w.add(w.picture_up(control::kIntroPicture1), kSpace, [&] {
    EXPECT_TRUE(shows_picture(*r.pc, 0));
    EXPECT_EQ(song_offset(), heard(control::kSongOffsets[1])) << "the first song is slot 2";
    EXPECT_EQ(hooked(), sound);
  });
  w.add(w.picture_up(control::kIntroPicture2), kEnter,
        [&] { EXPECT_TRUE(shows_picture(*r.pc, 1)); });
  // Row 0 holds the reader's header, so article row 0 appears on screen row 1. The test articles
  // begin each row with its number, which is what the '0' checks.
  w.add(w.article_up(control::kIntroArticleOffset), kEsc, [&] {
    EXPECT_EQ(text_string(*r.pc, 0, 0, 6), "\xFA\xF9\xFE[*(");
    EXPECT_EQ(text_attr(*r.pc, 0, 4), 0x0f);
    EXPECT_EQ(text_char(*r.pc, 1, 0), '0');
    EXPECT_EQ(text_char(*r.pc, 1, 5), TestContent::article_mark(control::kIntroArticleOffset));
    EXPECT_EQ(r.pc->snapshot().preset_row_scan, 2);
  });
  // The bar covers columns 16 to 38, and the cells on both sides keep attribute 07h. The character
  // under it is still the screen's own, so the bar changes attributes only.
  w.add(w.menu_up(control::kMainMenuScreen, 1), kEnter, [&] {
    EXPECT_EQ(text_attr(*r.pc, 10, 15), 0x07);
    EXPECT_EQ(text_attr(*r.pc, 10, 16), 0x17);
    EXPECT_EQ(text_attr(*r.pc, 10, 38), 0x17);
    EXPECT_EQ(text_attr(*r.pc, 10, 39), 0x07);
    EXPECT_EQ(text_char(*r.pc, 10, 16), TestContent::screen_mark(control::kMainMenuScreen));
  });
  // Here s is both the index into kMenus and the section's item in the main menu, as entry 0 is
  // the main menu itself.
  for (int s = 1; s <= 6; ++s) {
    const auto& section = browser::kMenus[size_t(s)];
    const auto& article = control::kCatalogue[section.first_item];
    // Section 1 was already entered by the step before the loop. Later sections need their own
    // Enter, after the Down that ends the previous round has moved the bar.
    if (s > 1) w.add(w.menu_up(control::kMainMenuScreen, s), kEnter);
    // Capturing section by reference is sound after the round ends, because it refers to an entry
    // of kMenus and not to a loop local.
    w.add(w.menu_up(section.screen, 1), kEnter, [&r, &section] {
      EXPECT_EQ(text_char(*r.pc, 0, 0), TestContent::screen_mark(section.screen));
    });
    w.add(w.article_up(article.offset), kEsc, [&r, &m, &article] {
      EXPECT_EQ(m.reader.article.length, article.length);
      EXPECT_EQ(text_char(*r.pc, 1, 5), TestContent::article_mark(article.offset));
      // A text row is 80 cells of two bytes, so a 1600-byte article has 10 rows and its last is
      // row 9, on screen row 10. This needs an article short enough to fit without scrolling.
      const int last_row = int(article.length / 160) - 1;
      EXPECT_EQ(text_string(*r.pc, 1 + last_row, 0, 3).substr(0, std::to_string(last_row).size()),
                std::to_string(last_row));
    });
    w.add(w.menu_up(section.screen, 1), kEsc);
    w.add(w.menu_up(control::kMainMenuScreen, s), kDown);
  }
  w.add(w.menu_up(control::kMainMenuScreen, 7), kEnter);
  w.add(w.menu_up(control::kScreenShotsMenuScreen, 1), kEnter);
  w.add(w.picture_up(control::kScreenShotPictures[0]), kA,
        [&] { EXPECT_TRUE(shows_picture(*r.pc, 3)); });
  w.add(w.menu_up(control::kScreenShotsMenuScreen, 1), kF1);
  // Slot and font are part of the condition because a change leaves the same screen up and fully
  // faded in. Without them the next step could match before its key had taken effect.
  const auto options_up = [&](uint8_t slot, uint8_t font) {
    return [&r, &m, slot, font] {
      return m.fades.fade_step == screen::kFadeLevels &&
             text_char(*r.pc, 0, 0) == TestContent::screen_mark(control::kOptionsScreen) &&
             m.program.song_slot == slot && m.fonts.font_choice == font;
    };
  };
  w.add(options_up(2, 3), kEquals, [&] {
    EXPECT_EQ(text_string(*r.pc, 13, 40, int(title(1).size())), title(1));
    EXPECT_EQ(text_string(*r.pc, 17, 40, 5), "Small");
  });
  w.add(options_up(3, 3), kRightBracket, [&] {
    EXPECT_EQ(text_string(*r.pc, 13, 40, int(title(2).size())), title(2));
    EXPECT_EQ(song_offset(), heard(control::kSongOffsets[2]));
    EXPECT_EQ(hooked(), sound);
  });
  // The right bracket moves the font from 3 past the end to 1.
  w.add(options_up(3, 1), kEsc, [&] { EXPECT_EQ(text_string(*r.pc, 17, 40, 6), "Normal"); });
  w.add(w.menu_up(control::kScreenShotsMenuScreen, 1), kEsc);
  w.add(w.menu_up(control::kMainMenuScreen, 7), kEsc);
  w.add(w.picture_up(control::kClosingPicture), kSpace, [&] {
    EXPECT_TRUE(shows_picture(*r.pc, 2));
    EXPECT_EQ(m.program.song_slot, 1);
    EXPECT_EQ(song_offset(), heard(control::kSongOffsets[0])) << "the closing run plays slot 1";
    EXPECT_EQ(m.program.state, control::RunState::kClosingRun);
  });
  // With no key pressed: it scrolls by itself.
  const auto closing_runs = [&] {
    // A top row beyond 10 shows that the text has moved on by itself, not merely that it was
    // opened.
    return m.reader.article.offset == control::kClosingTextOffset && m.reader.top_article_row > 10;
  };
  w.add(closing_runs, 0, [&] { EXPECT_EQ(text_char(*r.pc, 0, 0), ' '); });

  // The status starts at -1 so that a host stop, which skips the assignment, also fails the check
  // for 0. Catching the stop lets the later checks still report how far the walk came.
  int status = -1;
  try {
    status = control::run(m);
  } catch (const platform::HostStop& stop) {
    ADD_FAILURE() << "host stop " << stop.status << " at " << r.pc->now() / ms(1) << " ms";
  }
  EXPECT_EQ(status, 0);
  RecordProperty("machine_ms", std::to_string(r.pc->now() / ms(1)));
  EXPECT_EQ(w.next, w.steps.size()) << "the walk ended at step " << w.next;
  // Only the Options screen's values went through DOS: no failure message.
  EXPECT_EQ(r.host.console.find("rror"), std::string::npos) << r.host.console;
  EXPECT_EQ(r.host.console.find("Not Found"), std::string::npos) << r.host.console;
  // The machine must be handed back as DOS expects it: text mode, no timer hook left pointing into
  // the finished program, and no sound transfer running.
  const auto s = r.pc->snapshot();
  EXPECT_EQ(s.mode, 3);
  EXPECT_FALSE(s.int1c_hooked);
  EXPECT_FALSE(s.dsp.playing);
  if (sound) {
    EXPECT_GT(r.host.audio_bytes, 100'000u);
  }
}

INSTANTIATE_TEST_SUITE_P(SoundOffAndOn, WholeRun, ::testing::Values(" nosb", ""));

}  // namespace
}  // namespace zeb4::test
