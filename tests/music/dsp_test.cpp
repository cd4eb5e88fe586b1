// The DSP steps, card search, ring placement and refill choice over a port
// model of the test's own, which records every access.
#include <gtest/gtest.h>

#include <vector>

#include "music/sound_output.h"

namespace zeb4::music {
namespace {

// One DSP at `base`. After a reset it reads `wrong_answers` bytes other than
// AAh (with bit 7 of the read-buffer status set), then AAh; `busy` keeps the
// write status busy for ever.
struct FakePorts {
  uint16_t base = 0x220;
  int wrong_answers = 0;
  bool busy = false;
  struct Access {
    uint16_t port;
    bool write;
    uint8_t value;
  };
  std::vector<Access> log;
  int answers = 0;
  bool reset_done = false;

  uint8_t in8(uint16_t port) {
    log.push_back({port, false, 0});
    if (port == base + kDspReadStatus) return reset_done ? kDspDataReady : 0;
    if (port == base + kDspReadData && reset_done)
      return answers++ < wrong_answers ? 0x00 : kDspReady;
    if (port == base + kDspWrite) return busy ? kDspBusy : 0;
    return 0xff;  // open bus: bit 7 set, but never AAh at the data port
  }
  void out8(uint16_t port, uint8_t value) {
    log.push_back({port, true, value});
    if (port == base + kDspReset) {
      reset_done = value == 0;
      answers = 0;
    }
  }
  std::vector<uint16_t> reset_ports() const {
    std::vector<uint16_t> ports;
    for (const Access& a : log)
      if (a.write && (a.port & 0x0f) == kDspReset && a.value == 1) ports.push_back(a.port);
    return ports;
  }
};

TEST(CardSearch, CardAt260IsFoundAfterFiveFailedResets) {
  FakePorts ports;
  ports.base = 0x260;
  EXPECT_EQ(find_base_port(ports), 0x260);
  EXPECT_EQ(ports.reset_ports(), (std::vector<uint16_t>{0x216, 0x226, 0x236, 0x246, 0x256, 0x266}));
}

TEST(CardSearch, CardAt210TouchesNoLaterPort) {
  FakePorts ports;
  ports.base = 0x210;
  EXPECT_EQ(find_base_port(ports), 0x210);
  for (const auto& a : ports.log) EXPECT_LT(a.port, 0x220) << std::hex << a.port;
}

TEST(CardSearch, NoCardAnywhere) {
  FakePorts ports;
  ports.base = 0x280;
  EXPECT_EQ(find_base_port(ports), 0);
  EXPECT_EQ(ports.reset_ports().size(), kCandidateBasePorts.size());
}

TEST(DspReset, PulseThenUpToAHundredPolls) {
  // A byte other than AAh counts as a poll, and polling goes on within the 100.
  const struct {
    int wrong_answers;
    bool ready;
  } kCases[] = {{0, true}, {1, true}, {50, true}, {99, true}, {100, false}};
  for (const auto& c : kCases) {
    FakePorts ports;
    ports.wrong_answers = c.wrong_answers;
    EXPECT_EQ(dsp_reset(ports, 0x220), c.ready) << c.wrong_answers;
    ASSERT_GE(ports.log.size(), 6u);
    // 1 to the reset port, four reads of it, 0 to it.
    EXPECT_TRUE(ports.log[0].write && ports.log[0].port == 0x226 && ports.log[0].value == 1);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(!ports.log[i].write && ports.log[i].port == 0x226);
    EXPECT_TRUE(ports.log[5].write && ports.log[5].port == 0x226 && ports.log[5].value == 0);
    int polls = 0;
    for (const auto& a : ports.log) polls += a.port == 0x22e;
    EXPECT_EQ(polls, c.ready ? c.wrong_answers + 1 : kDspResetPolls);
  }
}

TEST(DspWrite, WaitsForTheWriteStatusWithABound) {
  FakePorts ports;
  EXPECT_TRUE(dsp_write(ports, 0x220, 0xd1));
  ASSERT_EQ(ports.log.size(), 2u);
  EXPECT_TRUE(ports.log[1].write && ports.log[1].port == 0x22c && ports.log[1].value == 0xd1);

  FakePorts stuck;
  stuck.busy = true;
  EXPECT_FALSE(dsp_write(stuck, 0x220, 0xd1));
  EXPECT_EQ(stuck.log.size(), kDspWritePolls);
  for (const auto& a : stuck.log) EXPECT_FALSE(a.write);
}

TEST(SoundOutput, TimeConstant) {
  EXPECT_EQ(time_constant(16000), 0xc2);
  EXPECT_EQ(time_constant(22050), 256 - 45);
}

TEST(SoundOutput, RingStaysInsideOnePage) {
  const struct {
    uint32_t area, ring;
  } kCases[] = {{0x10000 - 1000, 0x10000},
                {0x10000 - 2048, 0x10000 - 2048},
                {0x10000 - 2047, 0x10000},
                {0x20000, 0x20000},
                {0x08100, 0x08100}};
  for (const auto& c : kCases) EXPECT_EQ(ring_address(c.area), c.ring) << std::hex << c.area;
}

TEST(SoundOutput, HalfDueForTheCount) {
  const struct {
    uint16_t count, half_to_fill;
    int due;
  } kCases[] = {{0x7ff, 0, -1}, {0x400, 0, -1}, {0x3ff, 0, 0}, {0x000, 0, 0},
                {0x3ff, 1, -1}, {0x000, 1, -1}, {0x400, 1, 1}, {0x7ff, 1, 1}};
  for (const auto& c : kCases)
    EXPECT_EQ(half_due(c.count, c.half_to_fill), c.due) << std::hex << c.count;
}

}  // namespace
}  // namespace zeb4::music
