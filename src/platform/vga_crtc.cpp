/*
 * Models the CRTC registers, their write protection and the values held for a whole frame. Port
 * writes enter through write_data(), which applies the protection and passes the result to
 * write_register(); the BIOS code calls the latter directly. Both the registers and the latch feed
 * one version counter, by which the Vga notices a changed picture.
 */
#include "platform/vga_crtc.h"

namespace zeb4::platform {
namespace {

// Registers 00h-18h after the mode 3 set.
constexpr std::array<uint8_t, kCrtcRegisterCount> kMode3Registers = {
    0x5f, 0x4f, 0x50, 0x82, 0x55, 0x81, 0xbf, 0x1f, 0x00, 0x4f, 0x0d, 0x0e, 0x00,
    0x00, 0x00, 0x00, 0x9c, 0x8e, 0x8f, 0x28, 0x1f, 0x96, 0xb9, 0xa3, 0xff};

constexpr uint8_t kWriteProtectBit = 0x80;  // in 11h
constexpr uint8_t kProtectedLast = 0x07;    // 00h-07h are protected ...
constexpr uint8_t kLineCompareBit8 = 0x10;  // ... except 07h bit 4
constexpr uint8_t kLineCompareBit9 = 0x40;  // in 09h

}  // namespace

void Crtc::reset_mode3() {
  registers_ = kMode3Registers;
  index_ = 0;
  // A mode set shows its start address at once instead of waiting for the next frame.
  latched_start_ = start_address();
  latched_preset_ = preset_row_scan();
  ++version_;
}

void Crtc::write_data(uint8_t value) {
  if (index_ >= kCrtcRegisterCount) return;
  // Register 11h holds 8Eh after reset_mode3(), so protection is on until a program clears bit 7.
  if (index_ <= kProtectedLast && (registers_[kCrtcVerticalRetraceEnd] & kWriteProtectBit)) {
    if (index_ != kCrtcOverflow) return;
    // The protect bit spares the line compare's bit 8 in the overflow register.
    value = uint8_t((registers_[kCrtcOverflow] & ~kLineCompareBit8) | (value & kLineCompareBit8));
  }
  write_register(index_, value);
}

void Crtc::write_register(uint8_t index, uint8_t value) {
  // Rewriting the same value leaves the version alone, so it does not count as a new picture.
  if (index >= kCrtcRegisterCount || registers_[index] == value) return;
  registers_[index] = value;
  ++version_;
}

uint8_t Crtc::read_data() const {
  return index_ < kCrtcRegisterCount ? registers_[index_] : uint8_t{0xff};
}

uint16_t Crtc::start_address() const {
  return uint16_t(registers_[kCrtcStartHigh] << 8 | registers_[kCrtcStartLow]);
}

uint16_t Crtc::cursor_address() const {
  return uint16_t(registers_[kCrtcCursorHigh] << 8 | registers_[kCrtcCursorLow]);
}

// After reset_mode3(), FFh from 18h, 100h from 07h and 200h from 09h add up to 3FFh.
uint16_t Crtc::line_compare() const {
  uint16_t value = registers_[kCrtcLineCompare];
  if (registers_[kCrtcOverflow] & kLineCompareBit8) value |= 0x100;
  if (registers_[kCrtcMaxScanLine] & kLineCompareBit9) value |= 0x200;
  return value;
}

void Crtc::latch_for_frame(int64_t frame) {
  // Later calls in the same frame do nothing, so a start address written in frame 10 after its
  // latch shows from frame 11.
  if (frame == latched_frame_) return;
  latched_frame_ = frame;
  if (latched_start_ == start_address() && latched_preset_ == preset_row_scan()) return;
  latched_start_ = start_address();
  latched_preset_ = preset_row_scan();
  ++version_;
}

}  // namespace zeb4::platform
