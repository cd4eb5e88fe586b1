#include "host/key_holds.h"

#include <gtest/gtest.h>

namespace zeb4::host {
namespace {

using platform::kNanosPerMilli;

struct Sent {
  uint8_t make;
  bool down;
  friend bool operator==(const Sent&, const Sent&) = default;
};

class KeyHoldsTest : public ::testing::Test {
 protected:
  void key(KeyCode code, bool down, int64_t ms) {
    holds.key(code, down, ms * kNanosPerMilli, send);
  }
  void release_due(int64_t ms) { holds.release_due(ms * kNanosPerMilli, send); }

  KeyHolds holds;
  std::vector<Sent> sent;
  KeyHolds::Send send = [this](KeyCode c, bool down) { sent.push_back({c.make, down}); };
  const KeyCode esc{0x01, false};
  const KeyCode arrow_down{0x50, true};
};

TEST_F(KeyHoldsTest, QuickTapIsReleasedAfterTheShortestHold) {
  key(esc, true, 100);
  key(esc, false, 101);
  EXPECT_EQ(sent, (std::vector<Sent>{{0x01, true}}));
  EXPECT_EQ(holds.next_release(), 140 * kNanosPerMilli);
  release_due(139);
  EXPECT_EQ(sent.size(), 1u);
  release_due(140);
  EXPECT_EQ(sent, (std::vector<Sent>{{0x01, true}, {0x01, false}}));
  EXPECT_EQ(holds.next_release(), platform::kNever);
}

TEST_F(KeyHoldsTest, LongPressIsReleasedAtOnceAndKeysAreIndependent) {
  key(arrow_down, true, 0);
  key(esc, true, 10);
  key(arrow_down, false, 60);  // held 60 ms: released as it comes
  key(esc, false, 20);         // held 10 ms: waits until 50 ms
  EXPECT_EQ(sent, (std::vector<Sent>{{0x50, true}, {0x01, true}, {0x50, false}}));
  EXPECT_EQ(holds.next_release(), 50 * kNanosPerMilli);
}

TEST_F(KeyHoldsTest, PressAgainBeforeTheLateReleaseReleasesFirst) {
  key(esc, true, 0);
  key(esc, false, 5);
  key(esc, true, 10);
  EXPECT_EQ(sent, (std::vector<Sent>{{0x01, true}, {0x01, false}, {0x01, true}}));
  release_due(100);  // the second press is still held: nothing due
  EXPECT_EQ(sent.size(), 3u);
  key(esc, false, 100);
  EXPECT_EQ(sent.back(), (Sent{0x01, false}));
}

// The wheel's taps against a keyboard that the test reads and empties.
class WheelTest : public KeyHoldsTest {
 protected:
  void turn(int notches, double ms) { holds.turn_wheel(notches, at(ms), send, watch); }
  void run_until(double ms) {
    // As the hosts do: service whenever the holds ask for it.
    while (holds.next_release() <= at(ms)) holds.release_due(holds.next_release(), send);
  }
  // The program at `ms`: takes the key from the buffer, reads port 60h.
  void take(double ms) {
    run_until(ms);
    buffered = false;
  }
  void read_port(double ms) {
    run_until(ms);
    ++reads;
    if (down) ++reads_while_down;
  }
  static platform::Nanos at(double ms) { return platform::Nanos(ms * kNanosPerMilli); }

  bool buffered = false, down = false;
  uint64_t reads = 0, reads_while_down = 0;
  KeyHolds::Send send = [this](KeyCode c, bool is_down) {
    sent.push_back({c.make, is_down});
    down = is_down;
    if (is_down) buffered = true;
  };
  KeyHolds::Watch watch{[this] { return buffered; }, [this] { return reads; }};
};

TEST_F(WheelTest, AMenuTakesTheKeyReadsItOnceAndTheTapEndsWhenItIsQuiet) {
  turn(2, 0);  // toward the user: Down, twice
  EXPECT_EQ(sent, (std::vector<Sent>{{0x50, true}}));
  take(0.5);
  read_port(0.5);
  run_until(0.5 + 49.9);
  EXPECT_EQ(sent.size(), 1u);
  run_until(0.5 + 51.1);  // quiet for 50 ms, seen within a poll
  EXPECT_EQ(sent, (std::vector<Sent>{{0x50, true}, {0x50, false}}));
  // The next tap after the gap, not before.
  run_until(51 + 4.9);
  EXPECT_EQ(sent.size(), 2u);
  run_until(51 + 6.1);
  EXPECT_EQ(sent.back(), (Sent{0x50, true}));
}

TEST_F(WheelTest, AnArticleReadsEachTapSixteenTimesWhateverItsPassesTake) {
  // An article reads the port at the end of each pass and takes the key at
  // the start of the next; passes of 3 ms, and slow ones of 7.3 ms.
  for (double pass : {3.01, 7.3}) {
    sent.clear();
    reads_while_down = 0;
    turn(3, 1000);
    for (double ms = 1000.2; ms < 1000 + 80 * pass; ms += pass) {
      read_port(ms);
      take(ms + 0.01);
    }
    run_until(1000 + 90 * pass);
    ASSERT_EQ(sent.size(), 6u) << pass;
    EXPECT_EQ(reads_while_down, 3 * KeyHolds::kWheelReads) << pass;
  }
}

TEST_F(WheelTest, NotchesAwayAreUpAndNoNotchIsLost) {
  turn(-1, 0);
  turn(-2, 1);  // more while the first is down: queued behind it
  turn(1, 2);
  // The program takes and reads each key a millisecond after it comes.
  for (double ms = 1; ms < 400; ms += 1) {
    take(ms);
    if (down) read_port(ms);
  }
  EXPECT_EQ(sent, (std::vector<Sent>{{0x48, true},
                                     {0x48, false},
                                     {0x48, true},
                                     {0x48, false},
                                     {0x48, true},
                                     {0x48, false},
                                     {0x50, true},
                                     {0x50, false}}));
}

TEST_F(WheelTest, AnUntakenTapIsLetGoBeforeItRepeatsAndTheNextWaitsForTheBuffer) {
  buffered = true;  // a key the program has not read
  turn(2, 0);
  run_until(100);
  EXPECT_TRUE(sent.empty());
  take(100);
  run_until(111);
  ASSERT_EQ(sent, (std::vector<Sent>{{0x50, true}}));
  // Not taken: released before the keyboard's 500 ms typematic delay.
  run_until(100 + 399);
  EXPECT_EQ(sent.size(), 1u);
  run_until(100 + 421);
  EXPECT_EQ(sent.size(), 2u);
  // Its key is still in the buffer: the second notch waits for it.
  run_until(1000);
  EXPECT_EQ(sent.size(), 2u);
  take(1000);
  run_until(1011);
  EXPECT_EQ(sent.back(), (Sent{0x50, true}));
}

TEST_F(WheelTest, ARealKeyOfTheSameNameTakesOver) {
  turn(1, 0);
  holds.key(kKeyDown, true, at(10), send);  // the reader presses Down meanwhile
  EXPECT_EQ(sent, (std::vector<Sent>{{0x50, true}, {0x50, false}, {0x50, true}}));
  run_until(300);
  EXPECT_EQ(sent.size(), 3u);  // held as long as the reader holds it
}

}  // namespace
}  // namespace zeb4::host
