// The picture viewer: VBE windows, the picture's own palette, the key wait.
#include "screen/picture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "platform/vga_render.h"

namespace zeb4::test {
namespace {

TEST(Picture, WindowPositionsFollowTheGranularity) {
  struct Case {
    uint16_t granularity;
    uint16_t positions[5];
  };
  for (const Case& c :
       {Case{64, {0, 1, 2, 3, 4}}, Case{4, {0, 16, 32, 48, 64}}, Case{1, {0, 64, 128, 192, 256}}}) {
    for (uint16_t w = 0; w < 5; ++w) {
      EXPECT_EQ(screen::window_position(c.granularity, w), c.positions[w]) << c.granularity;
    }
  }
}

// The frame as the screen shows picture `index` of the container at the end
// of its fade-in: every DAC value at 63/64.
platform::Frame expected_frame(int index) {
  platform::Frame f;
  f.width = 640;
  f.height = 480;
  f.rgb.resize(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int p = TestContent::pixel(index, x, y);
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        const auto v = uint8_t(TestContent::palette_value(index, p * 3 + c) * 63 >> 6);
        rgb = rgb << 8 | platform::dac_to_8bit(v);
      }
      f.rgb[size_t(y * 640 + x)] = rgb;
    }
  }
  return f;
}

// Shows gallery picture `shot` (0-based) with a key at `key_at`; returns the
// frame rendered just before the key.
platform::Frame show(TestPc& r, int shot, Nanos key_at) {
  platform::Frame frame;
  r.host.at(key_at - ms(10), [&](platform::Machine& pc) { pc.render(frame); });
  r.host.tap(key_at, kEnter);
  const uint32_t picture = control::kScreenShotPictures[shot];
  screen::show_picture(*r.pc, {picture, picture + control::kPictureBytes}, r.m->fades, r.m->fonts,
                       r.m->container);
  return frame;
}

TEST(Picture, PixelsAndPaletteShowWithEveryGranularity) {
  // The last picture's windows run past the end of the container.
  for (auto [granularity, shot] : {std::pair{64, 0}, std::pair{4, 4}, std::pair{1, 7}}) {
    TestPc r(" nosb", {}, uint16_t(granularity));
    r.start();
    const platform::Frame frame = show(r, shot, ms(2000));
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    // Picture indexes count the intro and closing pictures first.
    EXPECT_TRUE(frame.rgb == expected_frame(3 + shot).rgb) << "granularity " << granularity;
    // Back in text mode, blank, black, the picture's palette still the source.
    const auto s = r.pc->snapshot();
    EXPECT_EQ(s.mode, 3);
    EXPECT_FALSE(s.cursor.visible);
    EXPECT_EQ(r.m->fades.fade_step, screen::kFadedOut);
    EXPECT_EQ(r.m->fades.fade_source[5], TestContent::palette_value(3 + shot, 5));
  }
}

TEST(Picture, AKeyAlreadyWaitingEndsThePictureAfterItsFadeIn) {
  TestPc r;
  r.start();
  r.pc->key_event(kSpace, true);
  r.pc->key_event(kSpace, false);
  // DAC value 63 of intro picture 1's palette (63) reaches 62 only at the
  // last fade-in level.
  ASSERT_EQ(TestContent::palette_value(0, 63), 63);
  uint8_t brightest = 0;
  r.host.every(ms(1), ms(5000), ms(1), [&](platform::Machine& pc) {
    brightest = std::max(brightest, pc.snapshot().dac[63]);
  });
  screen::show_picture(*r.pc, {control::kIntroPicture1, control::kIntroPalette1}, r.m->fades,
                       r.m->fonts, r.m->container);
  EXPECT_EQ(brightest, 62);
  // Two tick waits and two fades: well under three seconds.
  EXPECT_LT(r.pc->now(), ms(3000));
  EXPECT_FALSE(r.pc->bios_key_peek());
}

}  // namespace
}  // namespace zeb4::test
