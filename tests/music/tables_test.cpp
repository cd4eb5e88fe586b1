/*
 * Checks the step and volume tables that build_tables fills for a given sample rate: whole-number
 * quotients, results cut to 16 bits, and signed products scaled down by 256.
 */
#include "music/tables.h"

#include <gtest/gtest.h>

namespace zeb4::music {
namespace {

TEST(StepTable, EntriesAtSixteenThousand) {
  Tables t;
  build_tables(t, 16000);
  // q = 3615744 / 16000 = 225 (not 225.98), N = 57600; period 0 keeps N's low word.
  const struct {
    int period;
    uint16_t step;
  } kCases[] = {{0, 57600}, {1, 57600}, {2, 28800}, {113, 509}, {214, 269}, {428, 134}, {856, 67}};
  // Steps are N / period, cut: 57600 / 113 = 509.7 gives 509.
  for (const auto& c : kCases) EXPECT_EQ(t.step[c.period], c.step) << "period " << c.period;
}

TEST(StepTable, QuotientThatDoesNotFitSixteenBitsKeepsTheLowWord) {
  Tables t;
  build_tables(t, 8000);  // q = 451, N = 115456 = 1C300h
  EXPECT_EQ(t.step[0], 0xc300);
  EXPECT_EQ(t.step[1], 0xc300);  // N >> 16 = 1 >= 1
  // The high word 1 is below the period 2 here, so the quotient 57728 fits in 16 bits.
  EXPECT_EQ(t.step[2], 115456 / 2);
}

TEST(VolumeTable, RoundsTowardMinusInfinity) {
  Tables t;
  build_tables(t, 16000);
  const auto entry = [&](int v, int b) { return t.volume[static_cast<size_t>(v * 256 + b)]; };
  EXPECT_EQ(entry(1, 0xff), -1);
  // -1 * 64 / 256 = -0.25 gives -1; cutting toward zero would give 0.
  EXPECT_EQ(entry(64, 0xff), -1);
  EXPECT_EQ(entry(64, 0x80), -32);
  EXPECT_EQ(entry(64, 0x7f), 31);
  EXPECT_EQ(entry(64, 0x01), 0);
  EXPECT_EQ(entry(32, 0x40), 8);
  EXPECT_EQ(entry(33, 0x81), -17);  // -127 * 33 = -4191, / 256 rounded down
  for (int b = 0; b < 256; ++b) EXPECT_EQ(entry(0, b), 0);
}

}  // namespace
}  // namespace zeb4::music
