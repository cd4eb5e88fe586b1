// Sound Blaster output: finds the card, plays a 2048-byte DMA ring through
// DMA channel 1 with 65536-byte single-cycle transfers, and refills the half
// that is not playing from the timer tick. Owns the sound output part of the
// Music record; the main sequence calls detect card, start output, stop
// output and (from its INT 1Ch handler) refill.
//
// Facts and their sources: docs/hardware.md, "The magazine's sound output".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "music/music_state.h"
#include "platform/machine.h"

namespace zeb4::music {

// DSP ports, from the base port. The magazine keeps its own numbers for the
// card it drives, apart from platform/sb_dsp.h: the guest must not share
// constants with the device model it is tested against.
inline constexpr uint16_t kDspReset = 0x06;
inline constexpr uint16_t kDspReadData = 0x0a;
inline constexpr uint16_t kDspWrite = 0x0c;       // read: bit 7 set = busy
inline constexpr uint16_t kDspReadStatus = 0x0e;  // bit 7 set = data ready; read acknowledges
inline constexpr uint8_t kDspBusy = 0x80;
inline constexpr uint8_t kDspDataReady = 0x80;
inline constexpr uint8_t kDspReady = 0xaa;

// DSP commands.
inline constexpr uint8_t kDspSpeakerOn = 0xd1;
inline constexpr uint8_t kDspSetTimeConstant = 0x40;
inline constexpr uint8_t kDspSingleCycleOutput = 0x14;
inline constexpr uint8_t kDspHaltDma = 0xd0;
inline constexpr uint8_t kDspSpeakerOff = 0xd3;
inline constexpr uint8_t kDspForceInterrupt = 0xf2;
inline constexpr uint8_t kTransferLengthLow = 0xff;  // 65536 bytes - 1
inline constexpr uint8_t kTransferLengthHigh = 0xff;

// 8237, first controller, channel 1.
inline constexpr uint16_t kDmaChannel1Address = 0x02;
inline constexpr uint16_t kDmaChannel1Count = 0x03;
inline constexpr uint16_t kDmaSingleMask = 0x0a;
inline constexpr uint16_t kDmaMode = 0x0b;
inline constexpr uint16_t kDmaClearFlipFlop = 0x0c;
inline constexpr uint16_t kDmaChannel1Page = 0x83;
inline constexpr uint8_t kDmaMaskChannel1 = 0x05;
inline constexpr uint8_t kDmaUnmaskChannel1 = 0x01;
inline constexpr uint8_t kDmaModePlayChannel1 = 0x59;  // single, increment, auto-initialise, read

// Master 8259.
inline constexpr uint16_t kPicCommand = 0x20;
inline constexpr uint16_t kPicMask = 0x21;
inline constexpr uint8_t kEndOfInterrupt = 0x20;
inline constexpr uint8_t kAllLinesMasked = 0xff;
inline constexpr uint8_t kProbeLinesOpen = 0x53;  // clears bits 2, 3, 5 and 7
inline constexpr uint8_t kIrqVectorBase = 0x08;
inline constexpr uint8_t kTimerTickVector = 0x1c;

inline constexpr std::array<uint16_t, 6> kCandidateBasePorts = {0x210, 0x220, 0x230,
                                                                0x240, 0x250, 0x260};
inline constexpr std::array<uint8_t, 4> kProbeIrqs = {2, 3, 5, 7};
inline constexpr int kDspResetPolls = 100;
inline constexpr int kDspResetDelayReads = 4;
inline constexpr uint32_t kIrqProbePolls = 65'536;
// The wait for the DSP to take a byte is bounded: a DSP that never takes one
// counts as not answering, rather than hanging the program.
inline constexpr uint32_t kDspWritePolls = 65'536;

inline constexpr uint16_t kRingBytes = 2048;
inline constexpr uint16_t kHalfBytes = 1024;
inline constexpr uint16_t kReservedAreaBytes = 4096;
inline constexpr uint16_t kFirstHalfCount = 0x400;  // counts from here up: DMA in the first half

inline constexpr std::string_view kCardMessage =
    "Sound Blaster not found or IRQ error.\r\n"
    "Try running by typing \"ZEB-4 nosb\" to disable sound\n\r$";
inline constexpr uint8_t kFailureStatus = 1;

// The DSP steps, over anything with in8 and out8 (the machine, or a test's
// port model).
template <class Ports>
bool dsp_reset(Ports& ports, uint16_t base) {
  const auto reset_port = static_cast<uint16_t>(base + kDspReset);
  ports.out8(reset_port, 1);
  for (int i = 0; i < kDspResetDelayReads; ++i)
    ports.in8(reset_port);  // the delay between the writes
  ports.out8(reset_port, 0);
  for (int poll = 0; poll < kDspResetPolls; ++poll) {
    // A poll without data and a poll that reads another byte both count.
    if ((ports.in8(static_cast<uint16_t>(base + kDspReadStatus)) & kDspDataReady) != 0 &&
        ports.in8(static_cast<uint16_t>(base + kDspReadData)) == kDspReady) {
      return true;
    }
  }
  return false;
}

// False when the DSP did not take the byte within the bound.
template <class Ports>
bool dsp_write(Ports& ports, uint16_t base, uint8_t value) {
  const auto port = static_cast<uint16_t>(base + kDspWrite);
  for (uint32_t poll = 0; poll < kDspWritePolls; ++poll) {
    if ((ports.in8(port) & kDspBusy) == 0) {
      ports.out8(port, value);
      return true;
    }
  }
  return false;
}

// The first candidate base port whose DSP answers a reset; 0 when none does.
template <class Ports>
uint16_t find_base_port(Ports& ports) {
  for (uint16_t base : kCandidateBasePorts) {
    if (dsp_reset(ports, base)) return base;
  }
  return 0;
}

// The half of the ring that refill fills for a DMA count (0 or 1), or -1
// when the DMA still reads the half that is due.
inline int half_due(uint16_t count, uint16_t half_to_fill) {
  if (half_to_fill == 0 && count < kFirstHalfCount) return 0;
  if (half_to_fill == 1 && count >= kFirstHalfCount) return 1;
  return -1;
}

// The DSP's time constant for a mix rate: 256 - 1000000 / rate, modulo 256.
inline uint8_t time_constant(uint16_t mix_rate) {
  constexpr uint32_t kMicrosPerSecond = 1'000'000;
  const uint32_t rate = mix_rate == 0 ? 1 : mix_rate;
  return static_cast<uint8_t>(256 - kMicrosPerSecond / rate);
}

// The ring's physical address for a reserved area at `area`: its start, or
// the next 64 KB boundary when the 2048 bytes would cross it (a boundary at
// the start counts as room enough).
inline uint32_t ring_address(uint32_t area) {
  constexpr uint32_t kPageBytes = 0x10000;  // a DMA transfer cannot cross one
  const uint32_t room = kPageBytes - (area & (kPageBytes - 1));
  return room < kRingBytes ? area + room : area;
}

void detect_card(platform::Machine& pc, Music& music);
void start_output(platform::Machine& pc, Music& music);
void stop_output(platform::Machine& pc, Music& music);
void refill(platform::Machine& pc, Music& music);

}  // namespace zeb4::music
