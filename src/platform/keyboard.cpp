/*
 * Turns host key events into what the emulated program can see: a latched byte at the data port
 * and key codes in the BIOS ring. A press latches its code, puts any key code into the ring and
 * schedules a typematic event, whose handler does the same again and schedules its successor. The
 * ring's head and tail live only in emulated memory, so each ring operation reads them afresh.
 */
#include "platform/keyboard.h"

#include <iterator>

#include "platform/io_bus.h"
#include "platform/memory.h"
#include "platform/scheduler.h"

namespace zeb4::platform {

namespace {

constexpr uint16_t kNoCode = 0xffff;  // a key that puts nothing into the buffer
constexpr uint16_t kNoChar = 0x0000;  // a key code with AL 0 (function and cursor keys)

// Characters of the unshifted set-1 keys 00h-58h.
constexpr uint16_t kUnshifted[] = {
    kNoCode, 0x1b,    '1',     '2',
    '3',     '4',     '5',     '6',  // 00-07
    '7',     '8',     '9',     '0',
    '-',     '=',     0x08,    0x09,  // 08-0F
    'q',     'w',     'e',     'r',
    't',     'y',     'u',     'i',  // 10-17
    'o',     'p',     '[',     ']',
    0x0d,    kNoCode, 'a',     's',  // 18-1F (1D Ctrl)
    'd',     'f',     'g',     'h',
    'j',     'k',     'l',     ';',  // 20-27
    '\'',    '`',     kNoCode, '\\',
    'z',     'x',     'c',     'v',  // 28-2F (2A LShift)
    'b',     'n',     'm',     ',',
    '.',     '/',     kNoCode, '*',  // 30-37 (36 RShift)
    kNoCode, ' ',     kNoCode, kNoChar,
    kNoChar, kNoChar, kNoChar, kNoChar,  // 38-3F Alt Caps F1-F5
    kNoChar, kNoChar, kNoChar, kNoChar,
    kNoChar, kNoCode, kNoCode, kNoChar,  // 40-47 F6-F10 Num Scroll Home
    kNoChar, kNoChar, '-',     kNoChar,
    kNoChar, kNoChar, '+',     kNoChar,  // 48-4F keypad
    kNoChar, kNoChar, kNoChar, kNoChar,
    kNoCode, kNoCode, kNoCode, kNoChar,  // 50-57 (57 F11)
    kNoChar,                             // 58 F12
};

// Grey keys with an E0h prefix whose compatible code keeps a character.
constexpr uint8_t kGreyEnter = 0x1c;
constexpr uint8_t kGreySlash = 0x35;
constexpr uint8_t kGreyFirstCursorKey = 0x47;  // Home
constexpr uint8_t kGreyLastCursorKey = 0x53;   // Delete

}  // namespace

Keyboard::Keyboard(Memory& memory, Scheduler& scheduler) : memory_(memory), scheduler_(scheduler) {
  scheduler_.set_handler(Scheduler::Event::kTypematic, [this] { repeat(); });
  reset_buffer();
}

void Keyboard::attach(IoBus& bus) {
  // Reading leaves the latch as it is, so the same byte comes back until the next key event or
  // repeat. With no write handler, the bus ignores writes here.
  bus.map(
      kKeyboardDataPort, kKeyboardDataPort,
      [this](uint16_t) {
        ++data_port_reads_;
        note_asked();
        return latch_;
      },
      nullptr);
}

void Keyboard::note_asked() {
  last_asked_ = scheduler_.now();
}

void Keyboard::reset_buffer() {
  memory_.write16(kBdaKeyboardHead, kBdaKeyboardBufferStart);
  memory_.write16(kBdaKeyboardTail, kBdaKeyboardBufferStart);
  memory_.write16(kBdaKeyboardBufferStartPtr, kBdaKeyboardBufferStart);
  memory_.write16(kBdaKeyboardBufferEndPtr, kBdaKeyboardBufferEnd);
}

std::optional<uint16_t> Keyboard::key_code(uint8_t make_code, bool extended) {
  if (extended) {
    if (make_code == kGreyEnter) return uint16_t(make_code << 8 | 0x0d);
    if (make_code == kGreySlash) return uint16_t(make_code << 8 | '/');
    // The grey cursor block gives the keypad's compatible codes.
    if (make_code >= kGreyFirstCursorKey && make_code <= kGreyLastCursorKey)
      return uint16_t(make_code << 8);
    return std::nullopt;
  }
  // The size test comes first so that codes from 59h up never index past the table. For example,
  // 1Eh gives 1E61h ('a'), while 3Bh gives 3B00h.
  if (make_code >= std::size(kUnshifted) || kUnshifted[make_code] == kNoCode) return std::nullopt;
  return uint16_t(make_code << 8 | kUnshifted[make_code]);
}

void Keyboard::key_event(uint8_t make_code, bool pressed, bool extended) {
  // A code passed with its break bit set must find the same held entry as its press.
  make_code &= uint8_t(~kBreakBit);
  bool& held = held_[held_index(make_code, extended)];
  if (pressed) {
    if (held) return;  // the host's own auto-repeat: the keyboard repeats by itself
    held = true;
    press(make_code, extended);
    return;
  }
  // A release without a recorded press leaves the latch untouched.
  if (!held) return;
  held = false;
  latch_ = uint8_t(make_code | kBreakBit);
  // Only the key pressed last repeats, so releasing an older one must not stop it. Releasing the
  // repeating key does not hand the repeat back to another key still held.
  if (repeating_ && repeat_code_ == make_code && repeat_extended_ == extended) {
    repeating_ = false;
    scheduler_.cancel(Scheduler::Event::kTypematic);
  }
}

void Keyboard::press(uint8_t make_code, bool extended) {
  latch_ = make_code;
  if (auto code = key_code(make_code, extended)) put(*code);
  // Keys without a key code repeat too, since each repeat also renews the latch.
  repeating_ = true;
  repeat_code_ = make_code;
  repeat_extended_ = extended;
  repeat_start_ = scheduler_.now() + kTypematicDelay;
  repeat_count_ = 0;
  scheduler_.schedule(Scheduler::Event::kTypematic, repeat_start_);
}

void Keyboard::repeat() {
  if (!repeating_) return;
  latch_ = repeat_code_;
  if (auto code = key_code(repeat_code_, repeat_extended_)) put(*code);
  // Counted before scheduling: the first repeat comes at repeat_start_, the second 10 s / 109
  // (about 91.7 ms) later, and the 110th exactly 10 s after the first.
  ++repeat_count_;
  // Computed from the first repeat, so the rate does not drift.
  scheduler_.schedule(
      Scheduler::Event::kTypematic,
      repeat_start_ + repeat_count_ * kTypematicRepeatsNumerator / kTypematicRepeatsDenominator);
}

void Keyboard::put(uint16_t code) {
  const uint16_t head = memory_.read16(kBdaKeyboardHead);
  const uint16_t tail = memory_.read16(kBdaKeyboardTail);
  uint16_t next = uint16_t(tail + 2);
  if (next >= kBdaKeyboardBufferEnd) next = kBdaKeyboardBufferStart;
  // One slot stays unused, because head equal to tail means empty. With head 001Eh and tail 003Ch,
  // next wraps to 001Eh and the code is dropped: 15 are waiting.
  if (next == head) return;  // full: the BIOS drops the key
  memory_.write16(kBdaSegmentBase + tail, code);
  memory_.write16(kBdaKeyboardTail, next);
}

bool Keyboard::key_waiting() const {
  return memory_.read16(kBdaKeyboardHead) != memory_.read16(kBdaKeyboardTail);
}

std::optional<uint16_t> Keyboard::peek() const {
  const uint16_t head = memory_.read16(kBdaKeyboardHead);
  if (head == memory_.read16(kBdaKeyboardTail)) return std::nullopt;
  return memory_.read16(kBdaSegmentBase + head);
}

std::optional<uint16_t> Keyboard::take() {
  auto code = peek();
  if (!code) return std::nullopt;
  // The head moves only after a successful peek, so taking from an empty ring cannot push it past
  // the tail.
  uint16_t head = uint16_t(memory_.read16(kBdaKeyboardHead) + 2);
  if (head >= kBdaKeyboardBufferEnd) head = kBdaKeyboardBufferStart;
  memory_.write16(kBdaKeyboardHead, head);
  return code;
}

int Keyboard::buffered() const {
  const int head = memory_.read16(kBdaKeyboardHead);
  const int tail = memory_.read16(kBdaKeyboardTail);
  const int ring = kBdaKeyboardBufferEnd - kBdaKeyboardBufferStart;
  // Adding the ring size keeps the difference from going negative once the tail has wrapped: head
  // 003Ah and tail 0020h give (-26 + 32) % 32 = 6 bytes, or 3 codes.
  return ((tail - head + ring) % ring) / 2;
}

}  // namespace zeb4::platform
