// The Sound Blaster DSP as the magazine's sound code drives it, on a whole
// machine in virtual time.
#include "platform/sb_dsp.h"

#include <gtest/gtest.h>

#include "fake_host.h"
#include "platform/dma8237.h"
#include "platform/machine.h"
#include "platform/pic8259.h"

namespace zeb4::platform {
namespace {

class DspTest : public ::testing::Test {
 protected:
  explicit DspTest(uint16_t base = 0x220, uint8_t irq = 5) : machine(config(base, irq), &host) {}

  static MachineConfig config(uint16_t base, uint8_t irq) {
    MachineConfig c;
    c.sound_card_base = base;
    c.sound_card_irq = irq;
    return c;
  }
  uint16_t base() const { return machine.config().sound_card_base; }

  // Write 1, four reads as the delay, write 0; then up to 100 polls for AAh.
  // Returns the poll that saw AAh (1-based), or 0.
  int reset_dsp() {
    machine.out8(base() + 6, 1);
    for (int i = 0; i < 4; ++i) machine.in8(base() + 6);
    machine.out8(base() + 6, 0);
    for (int poll = 1; poll <= 100; ++poll)
      if ((machine.in8(base() + 0x0e) & 0x80) && machine.in8(base() + 0x0a) == 0xaa) return poll;
    return 0;
  }
  // Returns how many status reads found the DSP busy.
  int dsp_write(uint8_t value) {
    int busy = 0;
    while (machine.in8(base() + 0x0c) & 0x80) ++busy;
    machine.out8(base() + 0x0c, value);
    return busy;
  }
  void program_ring(uint32_t address, uint16_t count) {
    machine.out8(0x0a, 0x05);
    machine.out8(0x0c, 0x00);
    machine.out8(0x02, uint8_t(address));
    machine.out8(0x02, uint8_t(address >> 8));
    machine.out8(0x83, uint8_t(address >> 16));
    machine.out8(0x03, uint8_t(count));
    machine.out8(0x03, uint8_t(count >> 8));
    machine.out8(0x0b, 0x59);
    machine.out8(0x0a, 0x01);
  }
  uint16_t dma_count() {
    const uint8_t low = machine.in8(0x03);
    return uint16_t(low | machine.in8(0x03) << 8);
  }
  // Hooks the card's vector (IRQ + 8) with a handler that acknowledges.
  void hook_card_irq() {
    const uint8_t irq = machine.config().sound_card_irq;
    const FarPtr handler = machine.install_native("card", [this] {
      ++card_interrupts;
      card_interrupt_times.push_back(machine.now());
      machine.in8(base() + 0x0e);
      machine.out8(0x20, 0x20);
    });
    machine.write_vector(uint8_t(irq + 8), handler.packed());
    machine.out8(0x21, uint8_t(machine.in8(0x21) & ~(1u << irq)));
  }

  testing::FakeHost host;
  Machine machine;
  int card_interrupts = 0;
  std::vector<Nanos> card_interrupt_times;
};

TEST_F(DspTest, ResetAnswersAaAfterAShortDelay) {
  const int poll = reset_dsp();
  EXPECT_GT(poll, 1);  // not at once
  EXPECT_LT(poll, 100);
  // Read status now reports nothing waiting.
  EXPECT_EQ(machine.in8(base() + 0x0e) & 0x80, 0);
}

TEST_F(DspTest, ResetPulseShorterThanThreeMicrosecondsIsIgnored) {
  // Write 1 then 0 at once: 1 us apart.
  machine.out8(base() + 6, 1);
  machine.out8(base() + 6, 0);
  for (int poll = 0; poll < 100; ++poll) EXPECT_EQ(machine.in8(base() + 0x0e) & 0x80, 0);
}

TEST_F(DspTest, WriteStatusIsBusyForAWhileAfterEachByte) {
  ASSERT_GT(reset_dsp(), 0);
  EXPECT_EQ(dsp_write(0xd1), 0);
  const int busy = dsp_write(0x40);
  EXPECT_GT(busy, 0);
  EXPECT_LT(busy, 20);
}

TEST_F(DspTest, ForcedInterruptArrivesOnTheConfiguredVectorBeforeTheWriteReturns) {
  ASSERT_GT(reset_dsp(), 0);
  hook_card_irq();
  dsp_write(0xf2);
  EXPECT_EQ(card_interrupts, 1);
  EXPECT_FALSE(machine.dsp()->interrupt_pending());  // the handler acknowledged it
}

TEST_F(DspTest, ForcedInterruptWaitsForTheFlagAndTheMask) {
  ASSERT_GT(reset_dsp(), 0);
  hook_card_irq();
  machine.out8(0x21, 0xff);
  dsp_write(0xf2);
  EXPECT_EQ(card_interrupts, 0);
  machine.cli();
  machine.out8(0x21, 0xdf);  // unmasked, but interrupts are off
  machine.in8(0x21);
  EXPECT_EQ(card_interrupts, 0);
  machine.sti();
  EXPECT_EQ(card_interrupts, 1);
}

TEST_F(DspTest, SingleCycleTransferPlaysTheLengthThenInterruptsAndStops) {
  uint8_t* ring = machine.linear(0x30000);
  for (int i = 0; i < 2048; ++i) ring[i] = uint8_t(i);
  program_ring(0x30000, 2047);
  ASSERT_GT(reset_dsp(), 0);
  hook_card_irq();
  dsp_write(0xd1);
  dsp_write(0x40);
  dsp_write(0xc2);  // 256 - 62: 16,129 Hz
  EXPECT_EQ(machine.dsp()->rate_hz(), 16'129u);
  dsp_write(0x14);
  dsp_write(0xff);
  host.audio.clear();
  dsp_write(0x0b);  // length - 1 = 0BFFh: 3072 bytes, one and a half passes of the ring
  const Nanos start = machine.now();
  EXPECT_TRUE(machine.dsp()->playing());
  machine.bios_wait_us(10'000);
  // The count the program reads follows the bytes played by then.
  const uint16_t count = dma_count();
  const auto played = host.audio.size();
  EXPECT_NEAR(double(played), 10e6 / 62'000, 2.0);
  EXPECT_EQ(count, uint16_t(2047 - played));
  while (machine.now() < start + kNanosPerSecond) machine.idle_until(start + kNanosPerSecond);
  EXPECT_EQ(host.audio.size(), 3072u);
  EXPECT_EQ(card_interrupts, 1);
  EXPECT_FALSE(machine.dsp()->playing());
  EXPECT_NEAR(double(card_interrupt_times[0] - start), 3072 * 62'000.0, 62'000.0 * 2);
  // Every byte came through the auto-initialised ring in order.
  for (size_t i = 0; i < host.audio.size(); ++i) ASSERT_EQ(host.audio[i], uint8_t(i % 2048));
  EXPECT_EQ(host.audio_rate, 16'129u);
}

// In real time the machine runs ahead of the clock; the host is handed only
// what the clock has played, in order and with its own times.
TEST_F(DspTest, HandsOverNoFurtherThanTheHorizon) {
  uint8_t* ring = machine.linear(0x30000);
  for (int i = 0; i < 2048; ++i) ring[i] = uint8_t(i);
  program_ring(0x30000, 2047);
  ASSERT_GT(reset_dsp(), 0);
  Nanos horizon = 0;
  machine.dsp()->set_hand_over_horizon([&] { return horizon; });
  for (const int b : {0xd1, 0x40, 0xc2, 0x14, 0xff, 0x0b}) dsp_write(uint8_t(b));
  const Nanos start = machine.now();
  host.audio.clear();
  host.audio_chunk_times.clear();
  horizon = start;
  machine.bios_wait_us(20'000);
  machine.flush_sound();
  EXPECT_TRUE(host.audio.empty());  // all of it lies beyond the clock
  horizon = start + 10 * kNanosPerMilli;
  machine.flush_sound();
  // 62 us a byte: the bytes of the first 10 ms, and not one more.
  EXPECT_NEAR(double(host.audio.size()), 10e6 / 62'000, 1.0);
  const size_t first_part = host.audio.size();
  horizon = kNever;
  machine.flush_sound();
  EXPECT_NEAR(double(host.audio.size()), 20e6 / 62'000, 2.0);
  ASSERT_EQ(host.audio_chunk_times.size(), 2u);
  EXPECT_EQ(host.audio_chunk_times[1] - host.audio_chunk_times[0],
            Nanos(first_part) * 62 * kNanosPerMicro);
  for (size_t i = 0; i < host.audio.size(); ++i) ASSERT_EQ(host.audio[i], uint8_t(i)) << i;
}

TEST_F(DspTest, HaltStopsTheTransferAndSpeakerOffSilences) {
  uint8_t* ring = machine.linear(0x40000);
  for (int i = 0; i < 2048; ++i) ring[i] = 0x20;
  program_ring(0x40000, 2047);
  ASSERT_GT(reset_dsp(), 0);
  for (const int b : {0x40, 0x9c, 0x14, 0xff, 0xff})
    dsp_write(uint8_t(b));  // speaker still off: 100 us/byte
  machine.bios_wait_us(12'000);
  machine.flush_sound();
  ASSERT_FALSE(host.audio.empty());
  for (uint8_t s : host.audio) EXPECT_EQ(s, 0x80);
  dsp_write(0xd1);
  host.audio.clear();
  machine.bios_wait_us(12'000);
  machine.flush_sound();
  ASSERT_FALSE(host.audio.empty());
  EXPECT_EQ(host.audio.back(), 0x20);
  const int stops = host.audio_stops;
  dsp_write(0xd0);
  EXPECT_FALSE(machine.dsp()->playing());
  EXPECT_EQ(host.audio_stops, stops + 1);  // the host hears that the stream stopped
  const uint16_t count = dma_count();
  const size_t played = host.audio.size();
  machine.bios_wait_us(20'000);
  machine.flush_sound();
  EXPECT_EQ(dma_count(), count);
  EXPECT_EQ(host.audio.size(), played);
  dsp_write(0xd3);
  EXPECT_FALSE(machine.dsp()->speaker_on());
}

TEST(DspRate, TimeConstantGivesTheRate) {
  struct Case {
    uint8_t time_constant;
    uint32_t rate;
  };
  constexpr Case kCases[] = {{0xc2, 16'129}, {0xc1, 15'873}, {0x9c, 10'000}, {0x00, 3'906}};
  for (const Case& c : kCases) {
    Machine machine;
    const uint16_t base = machine.config().sound_card_base;
    for (uint8_t b : {uint8_t{0x40}, c.time_constant}) {
      while (machine.in8(base + 0x0c) & 0x80) {
      }
      machine.out8(base + 0x0c, b);
    }
    EXPECT_EQ(machine.dsp()->rate_hz(), c.rate);
  }
}

class DspAt260Irq7 : public DspTest {
 protected:
  DspAt260Irq7() : DspTest(0x260, 7) {}
};

TEST_F(DspAt260Irq7, BaseAndIrqAreConfigurable) {
  EXPECT_EQ(machine.in8(0x220 + 0x0e), 0xff);  // nothing at the default base
  ASSERT_GT(reset_dsp(), 0);
  hook_card_irq();
  dsp_write(0xf2);
  EXPECT_EQ(card_interrupts, 1);
}

// The magazine's card detection: probe handlers on IRQ 2, 3, 5 and 7, the
// mask ANDed with 53h, F2h, then a poll of a variable that no platform
// operation touches: the interrupt must have come during the write itself.
TEST(DspDetect, ProbeFindsTheConfiguredIrq) {
  for (const uint8_t irq : {uint8_t{2}, uint8_t{3}, uint8_t{5}, uint8_t{7}}) {
    MachineConfig config;
    config.sound_card_irq = irq;
    Machine machine(config);
    const uint16_t base = machine.config().sound_card_base;
    machine.out8(uint16_t(base + 6), 1);
    for (int i = 0; i < 4; ++i) machine.in8(uint16_t(base + 6));
    machine.out8(uint16_t(base + 6), 0);
    machine.bios_wait_us(100);
    ASSERT_EQ(machine.in8(uint16_t(base + 0x0a)), 0xaa);

    volatile uint8_t card_irq = 0;
    machine.cli();
    const uint8_t saved_mask = machine.in8(0x21);
    machine.out8(0x21, 0xff);
    for (const uint8_t line : {uint8_t{2}, uint8_t{3}, uint8_t{5}, uint8_t{7}}) {
      const FarPtr probe = machine.install_native("probe", [&machine, &card_irq, base, line] {
        card_irq = line;
        machine.in8(uint16_t(base + 0x0e));
        machine.out8(0x20, 0x20);
      });
      machine.write_vector(uint8_t(line + 8), probe.packed());
    }
    machine.out8(0x21, saved_mask & 0x53);
    machine.sti();
    while (machine.in8(uint16_t(base + 0x0c)) & 0x80) {
    }
    machine.out8(uint16_t(base + 0x0c), 0xf2);
    int polls = 0;
    while (card_irq == 0 && polls < 65536) ++polls;
    EXPECT_EQ(card_irq, irq);
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(machine.pic().in_service(), 0);  // the probe ended it
  }
}

TEST(DspAbsent, PortsReadOpenBusAndNothingAnswers) {
  MachineConfig config;
  config.sound_card_present = false;
  Machine machine(config);
  EXPECT_EQ(machine.dsp(), nullptr);
  machine.out8(0x226, 1);
  machine.out8(0x226, 0);
  for (const int port : {0x226, 0x22a, 0x22c, 0x22e}) EXPECT_EQ(machine.in8(uint16_t(port)), 0xff);
  EXPECT_FALSE(machine.snapshot().dsp.playing);
}

}  // namespace
}  // namespace zeb4::platform
