// The BIOS timer: IRQ 0 at 1,193,182 / 65536 Hz, the tick count and INT 1Ch.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/pic8259.h"

namespace zeb4::platform {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() {
    const FarPtr hook = machine.install_native("tick", [this] {
      ++ticks;
      flag_inside.push_back(machine.interrupts_enabled());
    });
    machine.write_vector(0x1c, hook.packed());
  }
  uint32_t bios_count() { return machine.read32(Machine::kBiosTickCount); }

  Machine machine;
  int ticks = 0;
  std::vector<bool> flag_inside;
};

TEST(TimerTickTime, ExactWithoutDrift) {
  EXPECT_EQ(Machine::timer_tick_time(1), 54'925'401);
  // One day of ticks lands on 1,573,040 * 65536 / 1193182 s, to the nanosecond.
  // 1573040 * 65536e9 / 1193182 = 86,399,999,... computed in long double.
  const long double day = 1'573'040.0L * 65536.0L * 1e9L / 1'193'182.0L;
  EXPECT_EQ(Machine::timer_tick_time(1'573'040), Nanos(day));
  EXPECT_EQ(Machine::timer_tick_time(10'000'000), Nanos(10'000'000.0L * 65536e9L / 1'193'182.0L));
}

TEST_F(TimerTest, TicksAt18Point2065HzAndCallsInt1c) {
  machine.bios_wait_us(10'000'000);
  // 10 s * 18.2065 = 182.06 ticks.
  EXPECT_EQ(ticks, 182);
  EXPECT_EQ(bios_count(), 182u);
  for (bool enabled : flag_inside) EXPECT_FALSE(enabled);  // handlers run with IF clear
  EXPECT_TRUE(machine.interrupts_enabled());
}

TEST_F(TimerTest, WaitsForTheInterruptFlagAndTheMask) {
  machine.cli();
  machine.bios_wait_us(200'000);  // about four ticks
  EXPECT_EQ(ticks, 0);
  machine.sti();  // only one request was latched
  EXPECT_EQ(ticks, 1);
  machine.out8(0x21, uint8_t(machine.in8(0x21) | 0x01));
  machine.bios_wait_us(200'000);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(bios_count(), 1u);  // IRQ 0 masked: not even the BIOS counts
  machine.out8(0x21, uint8_t(machine.in8(0x21) & ~0x01));
  EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, CountWrapsAtMidnightAndSetsTheFlag) {
  // 1,573,040 ticks a day: the count runs 0 .. 1,573,039.
  machine.write32(Machine::kBiosTickCount, 1'573'038);
  machine.bios_wait_us(60'000);
  EXPECT_EQ(bios_count(), 1'573'039u);
  EXPECT_EQ(*machine.linear(Machine::kBiosMidnightFlag), 0);
  machine.bios_wait_us(60'000);
  EXPECT_EQ(bios_count(), 0u);
  EXPECT_EQ(*machine.linear(Machine::kBiosMidnightFlag), 1);
}

TEST_F(TimerTest, HandlerThatNeverEndsTheInterruptBlocksLowerLines) {
  // The BIOS ends IRQ 0 after INT 1Ch, so ticks keep coming; a card handler
  // that forgets its EOI keeps its own and lower lines out.
  int card = 0;
  machine.write_vector(0x0d, machine.install_native("card", [&] { ++card; }).packed());
  machine.out8(0x21, 0x00);
  machine.pic().raise(5);
  machine.in8(0x21);
  machine.pic().raise(5);
  machine.in8(0x21);
  EXPECT_EQ(card, 1);
  machine.bios_wait_us(120'000);
  EXPECT_EQ(ticks, 2);  // IRQ 0 has the higher priority
}

TEST_F(TimerTest, PollingTheTickCountLetsTimePassQuickly) {
  // The tick wait: read the count until it has moved on by 16.
  const uint32_t first = bios_count();
  int reads = 0;
  while (int32_t(bios_count() - first) < 16) ++reads;
  EXPECT_EQ(ticks, 16);
  EXPECT_NEAR(double(machine.now()), 16 * 54.9254e6, 2e6);
  EXPECT_LT(reads, 2000);  // it idles between ticks instead of spinning
}

}  // namespace
}  // namespace zeb4::platform
