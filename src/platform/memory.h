// The 1 MiB real-mode address space: interrupt vector table, BIOS data area,
// conventional memory, the VBE window at A000:0000, text memory at B800:0000
// and the platform's code segment. Owned by the Machine; everything that
// reads or writes emulated memory (the program, the DMA controller, the
// DOS and BIOS services, the VGA) goes through it.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb4::platform {

class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  // Real-mode addresses past 1 MiB wrap to 0, as with the A20 line off.
  static constexpr uint32_t kAddressMask = kSize - 1;

  // A pointer from linear() may be used for up to 64 KB, as a segment
  // reaches: the slack behind the top keeps such runs inside the buffer
  // (they do not wrap as addresses do).
  static constexpr uint32_t kSlack = 0x10000;

  Memory() : bytes_(kSize + kSlack, 0) {}

  uint8_t* linear(uint32_t address) { return &bytes_[address & kAddressMask]; }
  const uint8_t* linear(uint32_t address) const { return &bytes_[address & kAddressMask]; }

  uint8_t read8(uint32_t address) const { return bytes_[address & kAddressMask]; }
  void write8(uint32_t address, uint8_t value) { bytes_[address & kAddressMask] = value; }
  uint16_t read16(uint32_t address) const {
    return uint16_t(read8(address) | read8(address + 1) << 8);
  }
  void write16(uint32_t address, uint16_t value);
  uint32_t read32(uint32_t address) const;
  void write32(uint32_t address, uint32_t value);

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace zeb4::platform
