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

}  // namespace
}  // namespace zeb4::host
