// Port 60h, the BIOS keyboard buffer and typematic repeat.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/machine.h"

namespace zeb4::platform {
namespace {

constexpr uint8_t kEsc = 0x01, kEnter = 0x1c, kA = 0x1e, kF1 = 0x3b, kDown = 0x50, kShift = 0x2a;

TEST(Keyboard, PortHoldsMakeThenBreakAndBufferGetsCodes) {
  Machine machine;
  machine.key_event(kA, true);
  EXPECT_EQ(machine.in8(0x60), kA);
  EXPECT_EQ(machine.in8(0x60), kA);  // reading does not consume it
  machine.key_event(kA, false);
  EXPECT_EQ(machine.in8(0x60), kA | 0x80);
  machine.key_event(kShift, true);
  EXPECT_EQ(machine.in8(0x60), kShift);
  machine.key_event(kShift, false);
  // Grey Down: its make code stays at 60h, the buffer gets the compatible code.
  machine.key_event(kDown, true, true);
  EXPECT_EQ(machine.in8(0x60), kDown);
  machine.key_event(kDown, false, true);
  for (uint8_t key : {kEsc, kEnter, kF1}) {
    machine.key_event(key, true);
    machine.key_event(key, false);
  }
  EXPECT_EQ(machine.bios_key_peek(), 0x1e61);
  EXPECT_EQ(machine.bios_key_read(), 0x1e61);  // 'a'; Shift gave nothing
  EXPECT_EQ(machine.bios_key_read(), 0x5000);
  EXPECT_EQ(machine.bios_key_read(), 0x011b);
  EXPECT_EQ(machine.bios_key_read(), 0x1c0d);
  EXPECT_EQ(machine.bios_key_read(), 0x3b00);
  EXPECT_FALSE(machine.bios_key_peek());
}

TEST(Keyboard, CodesOfTheKeysTheMagazineUses) {
  struct Case {
    uint8_t make;
    bool extended;
    uint16_t code;
  };
  constexpr Case kCases[] = {
      {0x39, false, 0x3920}, {0x1a, false, 0x1a5b}, {0x1b, false, 0x1b5d}, {0x0c, false, 0x0c2d},
      {0x0d, false, 0x0d3d}, {0x4a, false, 0x4a2d}, {0x4e, false, 0x4e2b}, {0x47, false, 0x4700},
      {0x47, true, 0x4700},  {0x48, true, 0x4800},  {0x49, true, 0x4900},  {0x4b, true, 0x4b00},
      {0x4d, true, 0x4d00},  {0x4f, true, 0x4f00},  {0x51, true, 0x5100},  {0x1c, true, 0x1c0d},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Keyboard::key_code(c.make, c.extended), c.code) << int(c.make) << c.extended;
  EXPECT_FALSE(Keyboard::key_code(0x1d, false));  // Ctrl
  EXPECT_FALSE(Keyboard::key_code(0x38, true));   // right Alt
}

TEST(Keyboard, BufferHoldsFifteenKeys) {
  Machine machine;
  for (int i = 0; i < 20; ++i) {
    machine.key_event(uint8_t(0x10 + i % 10), true);
    machine.key_event(uint8_t(0x10 + i % 10), false);
  }
  EXPECT_EQ(machine.keyboard().buffered(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(machine.bios_key_read() >> 8, 0x10 + i % 10);
  EXPECT_FALSE(machine.bios_key_peek());
}

TEST(Keyboard, TypematicRepeatsAfterHalfASecondAtAbout10Point9PerSecond) {
  Machine machine;
  machine.key_event(kDown, true, true);
  const Nanos pressed = machine.now();
  machine.bios_key_read();
  // A break from another key overwrites the latch until the next repeat.
  machine.key_event(kA, true);
  machine.key_event(kDown, true, true);  // a second press event while held is not a new press
  machine.key_event(kA, false);
  EXPECT_EQ(machine.in8(0x60), kA | 0x80);
  // A was pressed last and is released: Down, still held, does not resume.
  machine.bios_wait_us(2'000'000);
  EXPECT_GT(machine.now(), pressed + 2 * kNanosPerSecond);
  EXPECT_EQ(machine.keyboard().buffered(), 1);
  EXPECT_EQ(machine.bios_key_read(), 0x1e61);
  EXPECT_EQ(machine.in8(0x60), kA | 0x80);

  Machine fresh;
  fresh.key_event(kDown, true, true);
  const Nanos start = fresh.now();
  std::vector<Nanos> entries;
  while (entries.size() < 12) {
    while (fresh.keyboard().take()) entries.push_back(fresh.now());
    fresh.idle_until(start + 10 * kNanosPerSecond);
  }
  EXPECT_EQ(entries[0], start);
  EXPECT_EQ(entries[1] - start, 500 * kNanosPerMilli) << "the typematic delay";
  // 10 repeats after the first: 10 / 10.9 s.
  EXPECT_NEAR(double(entries[11] - entries[1]), 10e9 / 10.9, 1e6);
  EXPECT_EQ(fresh.in8(0x60), kDown);
  fresh.key_event(kDown, false, true);
  EXPECT_EQ(fresh.in8(0x60), kDown | 0x80);
  fresh.bios_wait_us(1'000'000);
  EXPECT_EQ(fresh.keyboard().buffered(), 0);
}

}  // namespace
}  // namespace zeb4::platform
