#include "host/common/key_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb4::host {
namespace {

using platform::kNanosPerMilli;
using platform::Nanos;

constexpr KeyCode kEsc{0x01, false};
constexpr KeyCode kEnter{0x1c, false};
constexpr KeyCode kEquals{0x0d, false};
constexpr KeyCode kLeftShift{0x2a, false};
constexpr KeyCode kArrowDown{0x50, true};

Nanos at(double ms) {
  return Nanos(ms * double(kNanosPerMilli));
}

// A keyboard as the program sees it (port 60h's last byte, the BIOS buffer)
// and a program that polls it the way the magazine's screens do, served by
// the feed as the hosts serve it: whenever the feed asks to be.
class KeyFeedTest : public ::testing::Test {
 protected:
  KeyFeedTest() {
    feed.connect({[this](KeyCode c, bool down) {
                    sent.push_back(std::to_string(c.make) + (down ? "+" : "-"));
                    latch = uint8_t(down ? c.make : c.make | 0x80);
                    key_down = down;
                    if (down && c.make != kLeftShift.make) ++buffered;
                  },
                  [this] { return buffered > 0; }, [this] { return reads; },
                  [this] { return asked; }});
  }
  // Runs the feed up to `ms` as a host does, the program asking for a key
  // every `ask_every` ms (0: not at all) and acting like a menu: take a
  // key, then read port 60h and act on its byte.
  void menu_until(double ms, double ask_every = 0.5) {
    for (double t = now; t <= ms; t += ask_every > 0 ? ask_every : 0.5) {
      serve(t);
      if (ask_every <= 0) continue;
      asked = at(t);
      if (buffered > 0) {
        --buffered;
        ++reads;
        acted.push_back(latch);
      }
    }
    now = ms;
    serve(ms);
  }
  void serve(double ms) {
    while (feed.next_due() <= at(ms)) feed.run_due(feed.next_due());
    feed.run_due(at(ms));
  }
  void key(KeyCode code, bool down, double ms) {
    now = ms;
    feed.key(code, down, at(ms), at(ms));
  }

  KeyFeed feed;
  std::vector<std::string> sent;
  std::vector<uint8_t> acted;  // port 60h's byte at each key the menu took
  uint8_t latch = 0;
  bool key_down = false;
  int buffered = 0;
  uint64_t reads = 0;
  Nanos asked = -1;
  double now = 0;
};

TEST_F(KeyFeedTest, KeysTypedFasterThanTheMenuReadsAllArriveInOrder) {
  menu_until(10);
  // Down Down Enter, a millisecond apart, each held half a millisecond:
  // all in one pump of the window's events.
  for (KeyCode k : {kArrowDown, kArrowDown, kEnter}) {
    key(k, true, now + 1);
    key(k, false, now + 0.5);
  }
  menu_until(400);
  EXPECT_EQ(acted, (std::vector<uint8_t>{0x50, 0x50, 0x1c}));
  EXPECT_EQ(sent, (std::vector<std::string>{"80+", "80-", "80+", "80-", "28+", "28-"}));
  EXPECT_EQ(feed.next_due(), platform::kNever);
}

TEST_F(KeyFeedTest, AKeyIsHeldAsLongAsTheReaderHeldIt) {
  struct Case {
    double held_ms;
    double released_after_ms;  // its press
  };
  for (Case c : {Case{39, 39}, Case{300, 300}, Case{1200, 1200}}) {
    SCOPED_TRACE(c.held_ms);
    sent.clear();
    menu_until(now + 10);
    const double pressed = now;
    // Both events come at once, as from a late pump: only their time
    // stamps tell the hold.
    feed.key(kEquals, true, at(pressed), at(pressed));
    feed.key(kEquals, false, at(pressed + c.held_ms), at(pressed));
    menu_until(pressed + c.released_after_ms - 0.6);
    EXPECT_EQ(sent.size(), 1u);
    menu_until(pressed + c.released_after_ms + 0.6);
    EXPECT_EQ(sent.size(), 2u);
  }
  // A tool's tap of a fifth of a millisecond: down until the menu saw it.
  acted.clear();
  key(kEquals, true, now + 10);
  key(kEquals, false, now + 0.2);
  menu_until(now + 2);
  EXPECT_EQ(acted, (std::vector<uint8_t>{0x0d}));
  EXPECT_FALSE(key_down);
}

TEST_F(KeyFeedTest, KeysWaitWhileTheProgramDoesNotListenAndKeepTheirHold) {
  menu_until(5);
  menu_until(100, 0);  // a screen change: nobody asks for a key
  key(kEsc, true, 100);
  key(kEsc, false, 280);  // held 180 ms
  menu_until(500, 0);
  EXPECT_TRUE(sent.empty());
  menu_until(679);  // the next screen listens from 500 ms on
  EXPECT_EQ(acted, (std::vector<uint8_t>{0x01}));
  EXPECT_EQ(sent.size(), 1u);
  // Handed over at 500 ms, released 180 ms later.
  menu_until(681);
  EXPECT_EQ(sent, (std::vector<std::string>{"1+", "1-"}));
}

TEST_F(KeyFeedTest, AKeyNobodyTakesIsLetGoBeforeTheTypematicDelay) {
  menu_until(5);
  key(kEsc, true, 10);
  key(kEsc, false, 10.1);
  key(kEnter, true, 10.2);
  key(kEnter, false, 10.3);
  // The program listens (reads port 60h) but never takes a key.
  for (double t = 10; t < 1000; t += 0.5) {
    asked = at(t);
    serve(t);
  }
  // Esc up at 410 ms; Enter waits behind Esc's unread key code.
  EXPECT_EQ(sent, (std::vector<std::string>{"1+", "1-"}));
  EXPECT_FALSE(key_down);
}

TEST_F(KeyFeedTest, AShiftHoldsNothingBack) {
  menu_until(5);
  key(kLeftShift, true, 6);
  key(kEsc, true, 6.1);
  key(kEsc, false, 6.2);
  key(kLeftShift, false, 6.3);
  menu_until(200);
  EXPECT_EQ(acted, (std::vector<uint8_t>{0x01}));
  EXPECT_EQ(sent, (std::vector<std::string>{"42+", "1+", "1-", "42-"}));
}

TEST_F(KeyFeedTest, AFullQueueDropsPressesWithTheirReleases) {
  // The program has not asked for a key yet: everything queues.
  for (size_t i = 0; i < KeyFeed::kMostQueued / 2 + 10; ++i) {
    key(kEsc, true, 6);
    key(kEsc, false, 6);
  }
  menu_until(60'000);
  EXPECT_EQ(acted.size(), KeyFeed::kMostQueued / 2);
  EXPECT_FALSE(key_down);
}

// The wheel's taps against a program that the test drives by hand.
class WheelTest : public KeyFeedTest {
 protected:
  void turn(int notches, double ms) {
    asked = at(ms);
    feed.turn_wheel(notches, at(ms));
  }
  void run_until(double ms) {
    serve(ms);
    asked = at(ms);
  }
  void take(double ms) {
    run_until(ms);
    if (buffered > 0) --buffered;
  }
  void read_port(double ms) {
    run_until(ms);
    ++reads;
    if (key_down) ++reads_while_down;
  }
  uint64_t reads_while_down = 0;
};

TEST_F(WheelTest, AMenuTakesTheKeyReadsItOnceAndTheTapEndsWhenItIsQuiet) {
  turn(2, 0);  // toward the user: Down, twice
  EXPECT_EQ(sent, (std::vector<std::string>{"80+"}));
  take(0.5);
  read_port(0.5);
  for (double t = 0.5; t < 50.4; t += 1) run_until(t);
  run_until(50.4);
  EXPECT_EQ(sent.size(), 1u);
  run_until(50.6);  // quiet for 50 ms since the read
  EXPECT_EQ(sent, (std::vector<std::string>{"80+", "80-"}));
  // The next tap after the gap, not before.
  run_until(50.5 + 4.9);
  EXPECT_EQ(sent.size(), 2u);
  run_until(50.5 + 5.1);
  EXPECT_EQ(sent.back(), "80+");
}

TEST_F(WheelTest, AnArticleReadsEachTapSixteenTimesWhateverItsPassesTake) {
  // An article reads the port at the end of each pass and takes the key at
  // the start of the next; passes of 3 ms, and slow ones of 7.3 ms.
  for (double pass : {3.01, 7.3}) {
    sent.clear();
    reads_while_down = 0;
    const double start = now + 1000;
    turn(3, start);
    for (double ms = start + 0.2; ms < start + 80 * pass; ms += pass) {
      read_port(ms);
      take(ms + 0.01);
    }
    run_until(start + 90 * pass);
    now = start + 90 * pass;
    ASSERT_EQ(sent.size(), 6u) << pass;
    EXPECT_EQ(reads_while_down, 3 * 16u) << pass;
  }
}

TEST_F(WheelTest, NotchesAndKeysKeepTheirOrder) {
  turn(-1, 0);
  turn(-2, 1);  // more while the first is down: queued behind it
  feed.key(kEnter, true, at(2), at(2));
  feed.key(kEnter, false, at(2.1), at(2));
  turn(1, 2);
  // The program takes and reads each key a millisecond after it comes.
  for (double ms = 1; ms < 600; ms += 1) {
    take(ms);
    if (key_down) read_port(ms);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"72+", "72-", "72+", "72-", "72+", "72-", "28+", "28-",
                                            "80+", "80-"}));
}

TEST_F(WheelTest, ATapOfAKeyTheReaderHoldsLetsItGoFirst) {
  run_until(0);
  feed.key(kArrowDown, true, at(0), at(0));
  take(1);
  read_port(1);
  turn(1, 2);
  run_until(3);
  EXPECT_EQ(sent, (std::vector<std::string>{"80+", "80-", "80+"}));
}

}  // namespace
}  // namespace zeb4::host
