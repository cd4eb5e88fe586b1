// The machine as a whole: program layout, interrupts of native handlers,
// idling, host service, the time limit and virtual-time determinism.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include "fake_host.h"
#include "platform/memory.h"
#include "platform/scheduler.h"

namespace zeb4::platform {
namespace {

TEST(Machine, ProgramLayoutAndBiosVectors) {
  Machine machine;
  const uint16_t psp = machine.psp_segment();
  EXPECT_EQ(machine.program_image(), (FarPtr{0x0100, psp}));
  const FarPtr top = machine.stack_top();
  // The stack lies behind the whole image.
  EXPECT_GE(top.linear() - Machine::kStackBytes,
            machine.program_image().linear() + Machine::kProgramImageBytes);
  for (uint8_t v : {uint8_t{0x08}, uint8_t{0x1c}, uint8_t{0x0d}, uint8_t{0x21}, uint8_t{0x77}})
    EXPECT_EQ(FarPtr::from_packed(machine.read_vector(v)).seg, Machine::kPlatformCodeSegment);
  EXPECT_FALSE(machine.snapshot().int1c_hooked);
  const FarPtr hook = machine.install_native("hook", [] {});
  machine.write_vector(0x1c, hook.packed());
  EXPECT_TRUE(machine.snapshot().int1c_hooked);
  EXPECT_EQ(machine.memory().read8(hook.linear()), 0xcf);
}

TEST(Machine, NativeHandlersRunLikeInterruptsAndNeverReenter) {
  Machine machine;
  int depth = 0, max_depth = 0, calls = 0;
  machine.write_vector(0x1c, machine
                                 .install_native("slow tick",
                                                 [&] {
                                                   ++calls;
                                                   max_depth = std::max(max_depth, ++depth);
                                                   EXPECT_FALSE(machine.interrupts_enabled());
                                                   // The first is longer than a tick: the
                                                   // next one waits until it returns.
                                                   if (calls == 1) machine.bios_wait_us(80'000);
                                                   --depth;
                                                 })
                                 .packed());
  machine.bios_wait_us(500'000);
  EXPECT_EQ(max_depth, 1);
  EXPECT_GE(calls, 4);
  EXPECT_TRUE(machine.interrupts_enabled());
  // A software INT restores the caller's flag too.
  machine.cli();
  int soft = 0;
  machine.write_vector(0x60, machine.install_native("soft", [&] { ++soft; }).packed());
  EXPECT_TRUE(machine.call_interrupt(0x60));
  EXPECT_FALSE(machine.interrupts_enabled());
  machine.write_vector(0x61, 0x12345678);
  EXPECT_FALSE(machine.call_interrupt(0x61));
  EXPECT_EQ(soft, 1);
}

TEST(Machine, CostsAndWaitsInVirtualTime) {
  Machine machine;
  const Nanos t0 = machine.now();
  machine.in8(0x80);
  EXPECT_EQ(machine.now() - t0, Machine::kPortCost);
  const Nanos t1 = machine.now();
  machine.bios_wait_us(1500);
  EXPECT_EQ(machine.now() - t1, 1500 * kNanosPerMicro);
  // A burst of polls of an empty keyboard buffer idles instead of spinning:
  // 1000 polls with 1 us waits cover far more machine time than they cost.
  const Nanos t2 = machine.now();
  for (int i = 0; i < 1000; ++i) {
    machine.bios_key_peek();
    machine.bios_wait_us(1);
  }
  EXPECT_GT(machine.now() - t2, 500 * kNanosPerMilli);
  // Polls spaced by longer waits are not taken for idling.
  const Nanos t3 = machine.now();
  for (int i = 0; i < 100; ++i) {
    machine.bios_key_peek();
    machine.bios_wait_us(1500);
  }
  EXPECT_LT(machine.now() - t3, 100 * (1500 + 20) * kNanosPerMicro);
}

TEST(Machine, IdlePollingWakesForInputFromTheHost) {
  testing::FakeHost host;
  Machine machine({}, &host);
  host.next_service = 300 * kNanosPerMilli;
  host.on_service = [](Machine& m) { m.key_event(0x1c, true); };
  Nanos seen = 0;
  while (!machine.bios_key_peek()) machine.bios_wait_us(1);
  seen = machine.now();
  EXPECT_GE(seen, 300 * kNanosPerMilli);
  EXPECT_LT(seen, 300 * kNanosPerMilli + Machine::kIdlePollStep);
  EXPECT_EQ(host.services, 1);
}

TEST(Machine, RealTimeFollowsTheHostClock) {
  MachineConfig config;
  config.time_mode = TimeMode::kReal;
  Machine machine(config);
  const auto start = std::chrono::steady_clock::now();
  machine.bios_wait_us(30'000);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Machine time never falls behind the host clock and leads it by at most
  // kMaxLead, so the wait took the host at least that much less.
  EXPECT_GE(waited, std::chrono::milliseconds(30) - std::chrono::nanoseconds(Scheduler::kMaxLead));
  // real_time_point maps machine time onto the host clock.
  EXPECT_LE(machine.real_time_point(machine.now()),
            std::chrono::steady_clock::now() + std::chrono::nanoseconds(Scheduler::kMaxLead));
  EXPECT_GE(machine.now(), 30 * kNanosPerMilli);
}

TEST(Machine, TimeLimitStopsTheRun) {
  MachineConfig config;
  config.time_limit = 2 * kNanosPerSecond;
  Machine machine(config);
  try {
    machine.bios_key_read();  // waits for a key that never comes
    FAIL();
  } catch (const HostStop& stop) {
    EXPECT_EQ(stop.status, 124);
  }
  EXPECT_EQ(machine.now(), 2 * kNanosPerSecond);
}

// A small program: timer hook, DSP playing from a ring, key input by the
// host, reads of the DMA count; run twice, it must give the same bytes.
std::vector<uint8_t> run_program() {
  testing::FakeHost host;
  Machine machine({}, &host);
  host.next_service = 0;
  int step = 0;
  host.on_service = [&](Machine& m) {
    m.key_event(0x50, step % 2 == 0, true);
    m.mouse_move(step, -step);
    host.next_service = m.now() + 37 * kNanosPerMilli;
    ++step;
  };
  std::vector<uint8_t> trace;
  machine.write_vector(0x1c, machine
                                 .install_native("tick",
                                                 [&] {
                                                   const uint8_t low = machine.in8(0x03);
                                                   trace.push_back(low);
                                                   trace.push_back(machine.in8(0x03));
                                                   for (int i = 0; i < 1024; ++i)
                                                     *machine.linear(0x20000 + uint32_t(i)) =
                                                         uint8_t(i + low);
                                                 })
                                 .packed());
  const uint16_t base = 0x220;
  const uint8_t dma_setup[][2] = {{0x0a, 0x05}, {0x0c, 0x00}, {0x02, 0x00},
                                  {0x02, 0x00}, {0x83, 0x02}, {0x03, 0xff},
                                  {0x03, 0x07}, {0x0b, 0x59}, {0x0a, 0x01}};
  for (const auto& w : dma_setup) machine.out8(w[0], w[1]);
  machine.out8(base + 6, 1);
  for (int i = 0; i < 4; ++i) machine.in8(base + 6);
  machine.out8(base + 6, 0);
  while (machine.in8(base + 0x0a) != 0xaa) {
  }
  for (const int b : {0xd1, 0x40, 0xc2, 0x14, 0xff, 0xff}) {
    while (machine.in8(base + 0x0c) & 0x80) {
    }
    machine.out8(base + 0x0c, uint8_t(b));
  }
  while (machine.now() < 3 * kNanosPerSecond) {
    if (auto key = machine.bios_key_peek()) {
      machine.bios_key_read();
      trace.push_back(uint8_t(*key >> 8));
      trace.push_back(machine.in8(0x60));
    }
    const MouseMotion m = machine.mouse_motion();
    trace.push_back(uint8_t(m.dx));
    machine.bios_wait_us(1);
  }
  trace.insert(trace.end(), host.audio.begin(), host.audio.end());
  const Snapshot s = machine.snapshot();
  trace.push_back(uint8_t(s.time));
  trace.push_back(uint8_t(s.time >> 8));
  trace.push_back(uint8_t(s.time >> 16));
  return trace;
}

TEST(Machine, VirtualRunsRepeatToTheByte) {
  const auto first = run_program();
  const auto second = run_program();
  EXPECT_GT(first.size(), 40'000u);  // about 3 s of sound at 16 kHz and the traces
  EXPECT_EQ(first, second);
}

// A REP OUTSB to the DAC is 768 single writes: the same palette, the same
// time passed, and what falls due in the middle (here the host's service)
// sees the same DAC index at the same moment.
TEST(Machine, StringWritesToThePaletteActAsSingleWrites) {
  struct Seen {
    Nanos end = 0;
    std::vector<uint8_t> dac;
    std::vector<std::pair<Nanos, uint8_t>> services;  // time, DAC write index
    bool operator==(const Seen&) const = default;
  };
  constexpr uint16_t kDacWriteIndex = 0x3c8, kDacData = 0x3c9;
  std::vector<uint8_t> palette(768);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 7 % 64);
  const auto run = [&](bool as_string, Nanos service_after) {
    testing::FakeHost host;
    Machine machine({}, &host);
    Seen seen;
    host.on_service = [&](Machine& m) {
      seen.services.emplace_back(m.now(), m.in8(kDacWriteIndex));
    };
    const Nanos start = machine.now();
    host.next_service = service_after == kNever ? kNever : start + service_after;
    machine.out8(kDacWriteIndex, 0);
    if (as_string) {
      machine.out8_string(kDacData, palette);
    } else {
      for (uint8_t b : palette) machine.out8(kDacData, b);
    }
    seen.end = machine.now() - start;
    const Snapshot s = machine.snapshot();
    seen.dac.assign(s.dac.begin(), s.dac.end());
    return seen;
  };
  for (const Nanos service_after : {kNever, Nanos{300 * kNanosPerMicro}}) {
    const Seen single = run(false, service_after);
    EXPECT_EQ(run(true, service_after), single);
    const size_t services = service_after == kNever ? 0 : 1;
    ASSERT_EQ(single.services.size(), services);
    // The index write, the 768 data writes and the service's index read.
    EXPECT_EQ(single.end, Nanos(769 + services) * Machine::kPortCost);
    EXPECT_EQ(std::vector<uint8_t>(single.dac.begin(), single.dac.begin() + 768), palette);
  }
}

}  // namespace
}  // namespace zeb4::platform
