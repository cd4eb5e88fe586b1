// The 8259 and the 8237 on their own.
#include <gtest/gtest.h>

#include "platform/dma8237.h"
#include "platform/io_bus.h"
#include "platform/memory.h"
#include "platform/pic8259.h"

namespace zeb4::platform {
namespace {

TEST(Pic8259, MaskPriorityAndNonSpecificEoi) {
  Pic8259 pic;
  pic.write(Pic8259::kDataPort, 0x20);  // IRQ 5 masked
  pic.raise(5);
  EXPECT_FALSE(pic.pending_irq());
  pic.raise(3);
  pic.raise(1);
  EXPECT_EQ(pic.acknowledge(), 0x09);  // IRQ 1 first, on vector 08h + 1
  // IRQ 3 waits while the higher-priority IRQ 1 is in service.
  EXPECT_FALSE(pic.pending_irq());
  pic.raise(0);
  EXPECT_EQ(pic.acknowledge(), 0x08);      // a higher line nests
  pic.write(Pic8259::kCommandPort, 0x20);  // ends IRQ 0, the highest in service
  EXPECT_EQ(pic.in_service(), 0x02);
  pic.write(Pic8259::kCommandPort, 0x20);
  EXPECT_EQ(pic.acknowledge(), 0x0b);
  pic.write(Pic8259::kCommandPort, 0x20);
  pic.write(Pic8259::kDataPort, 0x00);  // unmasking lets the latched IRQ 5 through
  EXPECT_EQ(pic.acknowledge(), 0x0d);
  EXPECT_EQ(pic.read(Pic8259::kDataPort), 0x00);
}

TEST(Pic8259, ReadsIrrOrIsrThroughOcw3) {
  Pic8259 pic;
  pic.raise(2);
  pic.raise(6);
  pic.acknowledge();
  pic.write(Pic8259::kCommandPort, 0x0a);
  EXPECT_EQ(pic.read(Pic8259::kCommandPort), 0x40);
  pic.write(Pic8259::kCommandPort, 0x0b);
  EXPECT_EQ(pic.read(Pic8259::kCommandPort), 0x04);
}

class DmaTest : public ::testing::Test {
 protected:
  DmaTest() { dma.attach(bus); }

  // Channel 1 as the magazine programs it: 59h, ring at `address`.
  void program(uint32_t address, uint16_t count, uint8_t mode = 0x59) {
    bus.out8(kDmaSingleMask, 0x05);
    bus.out8(kDmaClearFlipFlop, 0x00);
    bus.out8(0x02, uint8_t(address));
    bus.out8(0x02, uint8_t(address >> 8));
    bus.out8(0x83, uint8_t(address >> 16));
    bus.out8(0x03, uint8_t(count));
    bus.out8(0x03, uint8_t(count >> 8));
    bus.out8(kDmaMode, mode);
    bus.out8(kDmaSingleMask, 0x01);
  }
  uint16_t read_count() {
    const uint8_t low = bus.in8(0x03);
    return uint16_t(low | bus.in8(0x03) << 8);
  }
  size_t pull(size_t n) {
    std::vector<uint8_t> out(n);
    const size_t got = dma.transfer_read(1, out.data(), n);
    pulled.insert(pulled.end(), out.begin(), out.begin() + ptrdiff_t(got));
    return got;
  }

  Memory memory;
  IoBus bus;
  Dma8237 dma{memory};
  std::vector<uint8_t> pulled;
};

TEST_F(DmaTest, CountReadsInBytePairsAndAutoInitialises) {
  for (uint32_t i = 0; i < 2048; ++i) memory.write8(0x12345 + i, uint8_t(i * 7));
  program(0x12345, 2047);
  EXPECT_EQ(read_count(), 2047);
  EXPECT_EQ(pull(1000), 1000u);
  EXPECT_EQ(read_count(), 1047);
  EXPECT_EQ(read_count(), 1047);  // each pair leaves the flip-flop at the low byte
  EXPECT_EQ(pull(1048), 1048u);
  // Past 0 the count reloads and the address starts the ring again.
  EXPECT_EQ(read_count(), 2047);
  EXPECT_EQ(pull(3), 3u);
  EXPECT_EQ(pulled[2048], memory.read8(0x12345));
  EXPECT_EQ(pulled[2047], memory.read8(0x12345 + 2047));
  EXPECT_EQ(bus.in8(kDmaStatus) & 0x02, 0x02);  // terminal count seen
  EXPECT_EQ(bus.in8(kDmaStatus) & 0x02, 0x00);  // and cleared by the read
}

TEST_F(DmaTest, SingleCycleStopsAtTerminalCountAndMaskHolds) {
  program(0x20000, 9, 0x49);
  EXPECT_EQ(pull(100), 10u);
  EXPECT_TRUE(dma.channel(1).masked);
  program(0x20000, 9);
  bus.out8(kDmaSingleMask, 0x05);
  EXPECT_EQ(pull(5), 0u);
  bus.out8(kDmaSingleMask, 0x01);
  EXPECT_EQ(pull(5), 5u);
}

TEST_F(DmaTest, NeverCrossesA64KbPage) {
  memory.write8(0x2ffff, 0x11);
  memory.write8(0x20000, 0x22);
  memory.write8(0x30000, 0x33);
  program(0x2ffff, 1);
  pull(2);
  EXPECT_EQ(pulled, (std::vector<uint8_t>{0x11, 0x22}));  // wraps inside page 2
}

}  // namespace
}  // namespace zeb4::platform
