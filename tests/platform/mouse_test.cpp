// The INT 33h driver: position, counters, pointer counter.
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include "platform/machine.h"

namespace zeb4::platform {
namespace {

TEST(Mouse, ResetCentresAndHidesAndTheCounterNests) {
  Machine machine;
  EXPECT_EQ(machine.mouse_reset(), 0xffff);
  EXPECT_FALSE(machine.mouse().pointer_cell());
  machine.mouse_show();
  ASSERT_TRUE(machine.mouse().pointer_cell());
  EXPECT_EQ(*machine.mouse().pointer_cell(), 12 * 80 + 40);  // (320, 100)
  machine.mouse_show();                                      // never above 0: one hide hides it
  machine.mouse_hide();
  EXPECT_FALSE(machine.mouse().pointer_cell());
  machine.mouse_hide();
  machine.mouse_show();
  EXPECT_FALSE(machine.snapshot().mouse.pointer_shown);
  machine.mouse_show();
  EXPECT_TRUE(machine.snapshot().mouse.pointer_shown);
}

TEST(Mouse, MickeysMoveByTheDriverRatioAndCountUntilRead) {
  Machine machine;
  machine.mouse_reset();
  machine.mouse_move(16, 16);  // 16 px right, 8 px down
  machine.mouse_move(3, 7);    // 3 px right, 3.5 px down (the half is kept)
  machine.mouse_move(0, 1);
  MouseState s = machine.mouse_state();
  EXPECT_EQ(s.x, 336);  // 339 reported by whole cells
  EXPECT_EQ(s.y, 112);  // 100 + 8 + 4 = 112
  MouseMotion m = machine.mouse_motion();
  EXPECT_EQ(m.dx, 19);
  EXPECT_EQ(m.dy, 24);
  m = machine.mouse_motion();
  EXPECT_EQ(m.dx, 0);
  EXPECT_EQ(m.dy, 0);
  machine.mouse_move(-10'000, 10'000);  // clamped to the virtual screen, counts kept
  s = machine.mouse_state();
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 192);
  m = machine.mouse_motion();
  EXPECT_EQ(m.dx, -10'000);
  EXPECT_EQ(m.dy, 10'000);
}

TEST(Mouse, AbsoluteMovesFeedTheCountersAndButtonsReport) {
  Machine machine;
  machine.mouse_reset();
  machine.mouse_move_to(100, 50);
  MouseMotion m = machine.mouse_motion();
  EXPECT_EQ(m.dx, -220);  // 220 px left: 8 mickeys per 8 px
  EXPECT_EQ(m.dy, -100);  // 50 px up: 16 per 8 px
  machine.mouse_move_to(900, 300);
  m = machine.mouse_motion();
  EXPECT_EQ(m.dx, 539);
  EXPECT_EQ(m.dy, 298);
  machine.mouse_button(0, true);
  EXPECT_EQ(machine.mouse_state().buttons, 1);
  machine.mouse_button(1, true);
  machine.mouse_button(0, false);
  const MouseState s = machine.mouse_state();
  EXPECT_EQ(s.buttons, 2);
  EXPECT_EQ(s.x, 632);
  EXPECT_EQ(s.y, 192);
  machine.mouse_show();
  EXPECT_EQ(*machine.mouse().pointer_cell(), 24 * 80 + 79);
}

}  // namespace
}  // namespace zeb4::platform
