// Real time: machine time follows the host clock without losing what the
// program polls for, and waiting costs few sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_host.h"
#include "platform/machine.h"
#include "platform/scheduler.h"

namespace zeb4::platform {
namespace {

constexpr uint16_t kInputStatus = 0x3da;
constexpr uint8_t kVerticalRetrace = 0x08;

// Every sleep ends late, as sleeps on a busy desktop do.
class LateHost : public testing::FakeHost {
 public:
  explicit LateHost(Nanos lateness) : lateness_(lateness) {}
  Machine* machine = nullptr;
  int sleeps = 0;
  void sleep_until(Nanos deadline) override {
    ++sleeps;
    std::this_thread::sleep_until(machine->real_time_point(deadline) +
                                  std::chrono::nanoseconds(lateness_));
  }

 private:
  Nanos lateness_;
};

struct RealMachine {
  explicit RealMachine(Nanos lateness) : host(lateness), machine(config(), &host) {
    host.machine = &machine;
  }
  static MachineConfig config() {
    MachineConfig c;
    c.time_mode = TimeMode::kReal;
    return c;
  }
  LateHost host;
  Machine machine;
};

TEST(RealTime, RetraceWaitsEndWithinAFrameHoweverLateTheSleeps) {
  RealMachine m(3 * kNanosPerMilli);  // far longer than the 64 us retrace pulse
  for (int i = 0; i < 8; ++i) {
    // Run ahead to the edge of the lead, so that the wait has to sleep.
    m.machine.idle_until(m.machine.now() + Scheduler::kMaxLead - kNanosPerMilli);
    const Nanos start = m.machine.now();
    while (m.machine.in8(kInputStatus) & kVerticalRetrace) {
    }
    while (!(m.machine.in8(kInputStatus) & kVerticalRetrace)) {
    }
    // One frame of mode 3 is 14.27 ms; the wait never takes longer.
    EXPECT_LE(m.machine.now() - start, 14'300 * kNanosPerMicro) << "wait " << i;
  }
  EXPECT_GT(m.host.sleeps, 0);
}

TEST(RealTime, ShortWaitsRunAheadInsteadOfEachSleeping) {
  RealMachine m(0);
  const auto wall_start = std::chrono::steady_clock::now();
  const Nanos start = m.machine.now();
  for (int i = 0; i < 100; ++i) m.machine.bios_wait_us(3'000);
  const Nanos machine_time = m.machine.now() - start;
  const auto wall = std::chrono::steady_clock::now() - wall_start;
  EXPECT_GE(machine_time, 300 * kNanosPerMilli);
  // The machine leads the clock by 20 ms at most.
  EXPECT_GE(wall, std::chrono::nanoseconds(machine_time - 20 * kNanosPerMilli));
  // 300 ms in 100 waits of 3 ms: a sleep every 20 ms or so, not one a wait.
  EXPECT_LE(m.host.sleeps, 20);
}

TEST(RealTime, IdlePollingSleepsUntilTheNextTimerTick) {
  RealMachine m(0);
  const Nanos end = m.machine.now() + 300 * kNanosPerMilli;
  while (m.machine.now() < end) EXPECT_FALSE(m.machine.bios_key_peek());
  // Timer ticks come every 54.9 ms: about six sleeps in 300 ms.
  EXPECT_LE(m.host.sleeps, 8);
}

}  // namespace
}  // namespace zeb4::platform
