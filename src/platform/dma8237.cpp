/*
 * Models the registers of an 8237 DMA controller and copies memory bytes for a device that asks
 * for them. Port accesses reach read and write through the bus and set up the channels, while
 * transfer_read advances the same address and count registers, so a later port read shows how far
 * playback has got. One byte flip-flop serves all four channels, so word registers must be
 * accessed in pairs.
 */
#include "platform/dma8237.h"

#include <algorithm>
#include <cstring>

#include "platform/io_bus.h"
#include "platform/memory.h"

namespace zeb4::platform {

void Dma8237::attach(IoBus& bus) {
  // The handlers hold this, so the controller must stay in place as long as the bus can call them.
  auto reader = [this](uint16_t port) { return read(port); };
  auto writer = [this](uint16_t port, uint8_t value) { write(port, value); };
  bus.map(kDmaChannel0Address, kDmaAllMasks, reader, writer);
  for (uint16_t port : kDmaPagePorts) bus.map(port, port, reader, writer);
}

// With the flip-flop low, writing FFh then 07h leaves 07FFh in both registers, a count for 2048
// bytes.
void Dma8237::write_word_register(uint16_t& base, uint16_t& current, uint8_t value) {
  if (flip_flop_high_)
    base = uint16_t((base & 0x00ff) | value << 8);
  else
    base = uint16_t((base & 0xff00) | value);
  current = base;  // writing the base register also loads the current one
  flip_flop_high_ = !flip_flop_high_;
}

uint8_t Dma8237::read(uint16_t port) {
  // Runs before the register is sampled, so this read sees any change the hook makes.
  if (access_hook_) access_hook_();
  if (port <= kDmaLastChannelPort) {
    const Channel& ch = channels_[port >> 1];
    const uint16_t value = (port & 1) ? ch.count : ch.address;
    const bool high = flip_flop_high_;
    flip_flop_high_ = !flip_flop_high_;
    return uint8_t(high ? value >> 8 : value);
  }
  if (port == kDmaStatus) {
    const uint8_t status = status_;
    status_ &= 0xf0;  // reading clears the terminal-count bits
    return status;
  }
  for (int n = 0; n < 4; ++n)
    if (port == kDmaPagePorts[n]) return channels_[n].page;
  return 0xff;
}

void Dma8237::write(uint16_t port, uint8_t value) {
  if (access_hook_) access_hook_();
  if (port <= kDmaLastChannelPort) {
    Channel& ch = channels_[port >> 1];
    if (port & 1)
      write_word_register(ch.base_count, ch.count, value);
    else
      write_word_register(ch.base_address, ch.address, value);
    return;
  }
  switch (port) {
    case kDmaCommand:
    case kDmaRequest:  // software requests: nothing here uses memory-to-memory
      return;
    case kDmaSingleMask:
      channels_[value & 3].masked = value & 0x04;
      return;
    case kDmaMode:
      channels_[value & 3].mode = value;
      return;
    case kDmaClearFlipFlop:
      flip_flop_high_ = false;
      return;
    case kDmaMasterClear:
      flip_flop_high_ = false;
      status_ = 0;
      for (Channel& ch : channels_) ch.masked = true;
      return;
    case kDmaClearMasks:
      for (Channel& ch : channels_) ch.masked = false;
      return;
    case kDmaAllMasks:
      for (int n = 0; n < 4; ++n) channels_[n].masked = value & (1 << n);
      return;
    default:
      break;
  }
  for (int n = 0; n < 4; ++n)
    if (port == kDmaPagePorts[n]) channels_[n].page = value & 0x0f;
}

// Returns the bytes copied, fewer than count once the channel is masked; the rest of out is left
// untouched.
size_t Dma8237::transfer_read(int channel, uint8_t* out, size_t count) {
  Channel& ch = channels_[channel & 3];
  const bool down = ch.mode & kDmaModeDecrement;
  size_t done = 0;
  while (done < count && !ch.masked) {
    // A run ends at the terminal count (the count register passing from 0
    // to FFFFh) or, counting up, where the 16-bit address wraps: the page
    // register does not count, so a transfer never leaves its 64 KB page.
    size_t run = std::min<size_t>(count - done, size_t{ch.count} + 1);
    const uint32_t page = uint32_t{ch.page} << 16;
    if (down) {
      for (size_t i = 0; i < run; ++i)
        out[done + i] = memory_.read8(page | uint16_t(ch.address - i));
      ch.address = uint16_t(ch.address - run);
    } else {
      run = std::min<size_t>(run, 0x10000 - size_t{ch.address});
      std::memcpy(out + done, memory_.linear(page | ch.address), run);
      ch.address = uint16_t(ch.address + run);
    }
    done += run;
    // Tested before the subtraction, which wraps the count to FFFFh. With auto-initialise and a
    // count of 07FFh, a request for 3000 bytes runs 2048, reloads, then runs 952 and leaves 0447h.
    const bool terminal_count = run == size_t{ch.count} + 1;
    ch.count = uint16_t(ch.count - run);
    if (!terminal_count) continue;
    status_ |= uint8_t(1u << (channel & 3));
    if (ch.mode & kDmaModeAutoInit) {
      ch.address = ch.base_address;
      ch.count = ch.base_count;
    } else {
      ch.masked = true;
    }
  }
  return done;
}

}  // namespace zeb4::platform
