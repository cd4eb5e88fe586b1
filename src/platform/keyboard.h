// The keyboard controller's data port and the BIOS keyboard buffer. Port 60h
// holds the last byte the keyboard delivered: the make code while a key goes
// down and on each typematic repeat, make + 80h after its release. Every
// press and repeat of a key that produces a key code also puts that code into
// the BIOS buffer in the BIOS data area (15 entries), which INT 16h reads.
//
// Owned by the Machine. The host feeds it through Machine::key_event; the
// program reads port 60h and INT 16h.
//
// Facts and their sources: docs/hardware.md, "Keyboard".
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/types.h"

namespace zeb4::platform {

class IoBus;
class Memory;
class Scheduler;

inline constexpr uint16_t kKeyboardDataPort = 0x60;

// BIOS data area: the keyboard buffer's head and tail are offsets in
// segment 0040h into the 16-word ring from 001Eh to 003Dh.
inline constexpr uint32_t kBdaKeyboardHead = 0x041a;
inline constexpr uint32_t kBdaKeyboardTail = 0x041c;
inline constexpr uint16_t kBdaKeyboardBufferStart = 0x001e;
inline constexpr uint16_t kBdaKeyboardBufferEnd = 0x003e;
inline constexpr uint32_t kBdaKeyboardBufferStartPtr = 0x0480;
inline constexpr uint32_t kBdaKeyboardBufferEndPtr = 0x0482;
inline constexpr uint32_t kBdaSegmentBase = 0x0400;

inline constexpr uint8_t kBreakBit = 0x80;

class Keyboard {
 public:
  static constexpr Nanos kTypematicDelay = 500 * kNanosPerMilli;
  // About 10.9 repeats a second: repeat k comes k * 10 s / 109 after the delay.
  static constexpr Nanos kTypematicRepeatsNumerator = 10 * kNanosPerSecond;
  static constexpr Nanos kTypematicRepeatsDenominator = 109;

  Keyboard(Memory& memory, Scheduler& scheduler);
  void attach(IoBus& bus);
  // Sets up the empty buffer in the BIOS data area.
  void reset_buffer();

  void key_event(uint8_t make_code, bool pressed, bool extended);

  uint8_t data_port() const { return latch_; }
  // How often the program has read port 60h, for a host that holds a key
  // until the program has seen it (the wheel's taps).
  uint64_t data_port_reads() const { return data_port_reads_; }
  // When the program last asked for a key (a read of port 60h or an INT 16h
  // call; -1 before the first), for a host that hands a key over only while
  // the program is listening, so that keys typed during a screen change
  // wait for the next screen instead of being lost to it.
  Nanos last_asked() const { return last_asked_; }
  void note_asked();
  // A key in the BIOS buffer: what an idle poll asks, answered without
  // building an optional.
  bool key_waiting() const;
  std::optional<uint16_t> peek() const;  // AH scan code, AL character
  std::optional<uint16_t> take();
  int buffered() const;

  // The key code a press of this key gives (AH scan, AL character), or none
  // for keys that give none (shifts, locks).
  static std::optional<uint16_t> key_code(uint8_t make_code, bool extended);

 private:
  void press(uint8_t make_code, bool extended);
  void repeat();
  void put(uint16_t code);
  static size_t held_index(uint8_t make_code, bool extended) {
    return size_t{extended} << 7 | (make_code & 0x7f);
  }

  Memory& memory_;
  Scheduler& scheduler_;
  uint8_t latch_ = 0;
  uint64_t data_port_reads_ = 0;
  Nanos last_asked_ = -1;
  std::array<bool, 256> held_{};
  // The key that repeats: the one pressed last, while it is held.
  bool repeating_ = false;
  uint8_t repeat_code_ = 0;
  bool repeat_extended_ = false;
  Nanos repeat_start_ = 0;
  int64_t repeat_count_ = 0;
};

}  // namespace zeb4::platform
