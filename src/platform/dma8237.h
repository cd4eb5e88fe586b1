// The first 8237 DMA controller (channels 0-3, 8-bit) with its page
// registers. The Sound Blaster model pulls bytes through channel 1; the
// program programs the channel through the ports below.
//
// Owned by the Machine. The program changes it through ports; devices only
// call transfer_read().
//
// Facts and their sources: docs/hardware.md, "8237 DMA controller".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zeb4::platform {

class IoBus;
class Memory;

// Port map. Channel n: address 2n, count 2n+1, each low byte then high byte
// through the byte-pointer flip-flop.
inline constexpr uint16_t kDmaChannel0Address = 0x00;
inline constexpr uint16_t kDmaLastChannelPort = 0x07;
inline constexpr uint16_t kDmaStatus = 0x08;   // read: terminal count bits 0-3
inline constexpr uint16_t kDmaCommand = 0x08;  // write
inline constexpr uint16_t kDmaRequest = 0x09;
inline constexpr uint16_t kDmaSingleMask = 0x0a;  // bit 2 set masks, bits 0-1 channel
inline constexpr uint16_t kDmaMode = 0x0b;        // bits 0-1 channel, 2-3 type, 4 auto-init, 5 down
inline constexpr uint16_t kDmaClearFlipFlop = 0x0c;
inline constexpr uint16_t kDmaMasterClear = 0x0d;
inline constexpr uint16_t kDmaClearMasks = 0x0e;
inline constexpr uint16_t kDmaAllMasks = 0x0f;
// Page registers (address bits 16-19) are not in channel order.
inline constexpr std::array<uint16_t, 4> kDmaPagePorts = {0x87, 0x83, 0x81, 0x82};

inline constexpr uint8_t kDmaModeAutoInit = 0x10;
inline constexpr uint8_t kDmaModeDecrement = 0x20;

class Dma8237 {
 public:
  struct Channel {
    uint16_t base_address = 0, base_count = 0;
    uint16_t address = 0, count = 0;  // current registers
    uint8_t page = 0;
    uint8_t mode = 0;
    bool masked = true;
  };

  explicit Dma8237(Memory& memory) : memory_(memory) {}
  void attach(IoBus& bus);
  uint8_t read(uint16_t port);
  void write(uint16_t port, uint8_t value);

  // Called before every port access, so that a device that transfers by time
  // can bring the registers up to date first.
  void set_access_hook(std::function<void()> hook) { access_hook_ = std::move(hook); }

  // A device pulls up to `count` bytes on `channel` (a read transfer, memory
  // to device). Stops at a masked channel or after the terminal count of a
  // channel without auto-initialise. Returns the bytes transferred.
  size_t transfer_read(int channel, uint8_t* out, size_t count);

  const Channel& channel(int n) const { return channels_[n & 3]; }

 private:
  void write_word_register(uint16_t& base, uint16_t& current, uint8_t value);

  Memory& memory_;
  std::array<Channel, 4> channels_{};
  bool flip_flop_high_ = false;  // next byte of a 16-bit register is the high one
  uint8_t status_ = 0;           // bits 0-3: terminal count reached
  std::function<void()> access_hook_;
};

}  // namespace zeb4::platform
