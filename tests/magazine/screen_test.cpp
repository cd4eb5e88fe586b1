// Fades, waits and fonts on the emulated PC.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixture.h"
#include "screen/fades.h"
#include "screen/text_mode.h"

namespace zeb4::test {
namespace {

std::array<uint8_t, 768> dac(platform::Machine& pc) {
  return pc.snapshot().dac;
}

// The final fade level multiplies each value by 63 and shifts right by 6, so 63 becomes 3969 >> 6
// = 62 and 1 becomes 63 >> 6 = 0. The three source ranges cover the top value, the values between,
// and one too small to show at any level.
TEST(Fades, FadeInEndsOneLevelShortAndFadeOutEndsBlack) {
  TestPc r;
  r.start();
  auto& m = *r.m;
  // All 63 (shows as 62), a ramp, and 1s (stay 0 throughout).
  for (size_t i = 0; i < 768; ++i) m.fades.fade_source[i] = i < 256 ? 63 : i < 512 ? i % 64 : 1;
  m.fades.fade_step = 0;
  screen::fade_in_step(*r.pc, m.fades, 0);
  auto level0 = dac(*r.pc);
  EXPECT_TRUE(std::all_of(level0.begin(), level0.end(), [](uint8_t v) { return v == 0; }))
      << "level 0 is the black palette";
  // One flag gathers the result over all levels and is checked once after the loop. The loop
  // itself ends only because fade_in_step advances fade_step to kFadeLevels.
  bool ones_stayed_zero = true;
  while (m.fades.fade_step != screen::kFadeLevels) {
    screen::fade_in_step(*r.pc, m.fades, 0);
    auto d = dac(*r.pc);
    ones_stayed_zero &= std::all_of(d.begin() + 512, d.end(), [](uint8_t v) { return v == 0; });
  }
  EXPECT_TRUE(ones_stayed_zero);
  auto full = dac(*r.pc);
  for (size_t i = 0; i < 768; ++i) {
    ASSERT_EQ(full[i], uint8_t(m.fades.fade_source[i] * 63 >> 6)) << "value " << i;
  }
  EXPECT_EQ(full[0], 62);

  // This is machine time, so the bound below does not depend on how fast the host runs the test.
  const auto before = r.pc->now();
  screen::fade_out(*r.pc, m.fades, 3000);
  EXPECT_EQ(m.fades.fade_step, screen::kFadedOut);
  auto black = dac(*r.pc);
  EXPECT_TRUE(std::all_of(black.begin(), black.end(), [](uint8_t v) { return v == 0; }));
  // 64 steps of 3 ms.
  EXPECT_GE(r.pc->now() - before, 64 * ms(3));
}

TEST(Fades, CaptureTakesTheDacAndBlackPaletteClearsIt) {
  TestPc r;
  auto& m = *r.m;
  // Port 3C8h selects the colour to write and 3C9h then takes red, green and blue in turn. Colour
  // 5 therefore lands in values 15 to 17 of the captured palette.
  r.pc->out8(0x3c8, 5);
  for (int v : {11, 22, 33}) r.pc->out8(0x3c9, uint8_t(v));
  screen::capture_text_palette(*r.pc, m.fades);
  EXPECT_EQ(m.fades.saved_text_palette[15], 11);
  EXPECT_EQ(m.fades.saved_text_palette[17], 33);
  EXPECT_EQ(m.fades.saved_text_palette[20 * 3], 42) << "mode 3's brown";
  screen::black_palette(*r.pc);
  auto d = dac(*r.pc);
  EXPECT_TRUE(std::all_of(d.begin(), d.end(), [](uint8_t v) { return v == 0; }));
}

// Comparing the count with start + 16 would fail at both edges. From 1'573'035 the target is
// 1'573'051, which the count never reaches because it returns to 0 at 1'573'040. From FFFFFFF8h
// the sum wraps to 8, so a plain "less than" test would end at once.
TEST(Fades, TickWaitEndsAfterSixteenTicksWhereverTheCountStands) {
  // Ordinary, just before the midnight reset, just before the 32-bit wrap.
  for (uint32_t start : {100u, 1'573'040u - 5u, 0xffff'fff8u}) {
    TestPc r;
    r.pc->write32(platform::Machine::kBiosTickCount, start);
    const auto before = r.pc->now();
    screen::tick_wait(*r.pc);
    const Nanos elapsed = r.pc->now() - before;
    // A wait that begins partway through a tick has a short first tick, hence the lower bound of
    // 15 tick lengths.
    const Nanos tick = Nanos(1e9 / 18.2065);
    EXPECT_GE(elapsed, 15 * tick) << start;
    EXPECT_LE(elapsed, 17 * tick) << start;
  }
}

TEST(Fonts, FontChoiceSelectsNormalSmallOrTheRomFont) {
  struct Case {
    uint8_t choice;
    uint32_t offset;
  };
  for (Case c : {Case{0, control::kNormalFontOffset}, Case{1, control::kNormalFontOffset},
                 Case{3, control::kSmallFontOffset}, Case{4, control::kSmallFontOffset},
                 Case{0xff, control::kNormalFontOffset}}) {
    TestPc r;
    r.start();
    r.m->fonts.font_choice = c.choice;
    screen::set_text_mode(*r.pc, r.m->fonts, r.m->container);
    const bool small = c.offset == control::kSmallFontOffset;
    // A glyph takes 16 bytes, one for each row, so row 3 of 'A' (65) is byte 16 * 65 + 3 = 1043.
    EXPECT_EQ(r.m->fonts.font_buffer[16 * 'A' + 3], TestContent::font_row(small, 'A', 3))
        << int(c.choice);
  }
}

TEST(Fonts, CrunchedLoadsNoFileAndTheOthersNeedTheContainer) {
  // A directory whose container disappears after start-up: only a mode set
  // that reads no file can go on.
  const auto dir = empty_directory();
  // The test deletes its container, so it works on a private copy and leaves the shared one in
  // place.
  std::filesystem::copy_file(container_directory() / control::kContainerName,
                             dir / control::kContainerName);
  TestPc r(" nosb", dir);
  r.start();
  std::filesystem::remove(dir / control::kContainerName);
  r.m->fonts.font_choice = screen::kFontCrunched;
  // No value means that the call returned without ending the program; the normal font below must
  // instead exit with status 1.
  EXPECT_EQ(r.run_until_exit([&] { screen::set_text_mode(*r.pc, r.m->fonts, r.m->container); }),
            std::nullopt);
  r.m->fonts.font_choice = screen::kFontNormal;
  EXPECT_EQ(r.run_until_exit([&] { screen::set_text_mode(*r.pc, r.m->fonts, r.m->container); }), 1);
  EXPECT_NE(r.host.console.find("Not Found... Please run"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zeb4::test
