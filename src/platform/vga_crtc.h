// The CRT controller's register file (3D4h index, 3D5h data) and the frame
// latch of the start address and preset row scan. Owned by the Vga.
//
// Facts and their sources: docs/hardware.md, "VGA in mode 3".
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::platform {

inline constexpr uint16_t kPortCrtcIndex = 0x3d4;
inline constexpr uint16_t kPortCrtcData = 0x3d5;

inline constexpr uint8_t kCrtcRegisterCount = 0x19;
inline constexpr uint8_t kCrtcOverflow = 0x07;       // bit 4: line compare bit 8
inline constexpr uint8_t kCrtcPresetRowScan = 0x08;  // bits 0-4
inline constexpr uint8_t kCrtcMaxScanLine =
    0x09;  // bits 0-4 cell height - 1, bit 6 line compare bit 9
inline constexpr uint8_t kCrtcCursorStart = 0x0a;  // bits 0-4, bit 5 cursor off
inline constexpr uint8_t kCrtcCursorEnd = 0x0b;    // bits 0-4
inline constexpr uint8_t kCrtcStartHigh = 0x0c;
inline constexpr uint8_t kCrtcStartLow = 0x0d;
inline constexpr uint8_t kCrtcCursorHigh = 0x0e;
inline constexpr uint8_t kCrtcCursorLow = 0x0f;
inline constexpr uint8_t kCrtcVerticalRetraceEnd = 0x11;  // bit 7 protects 00h-07h
inline constexpr uint8_t kCrtcOffset = 0x13;              // words per row
inline constexpr uint8_t kCrtcLineCompare = 0x18;         // bits 0-7

inline constexpr uint8_t kCursorDisabled = 0x20;  // in the cursor start register

class Crtc {
 public:
  // The register values mode 3 leaves behind.
  void reset_mode3();

  void write_index(uint8_t value) { index_ = value; }
  uint8_t read_index() const { return index_; }
  void write_data(uint8_t value);
  uint8_t read_data() const;
  void write_register(uint8_t index, uint8_t value);  // ignores the write protect

  const std::array<uint8_t, kCrtcRegisterCount>& registers() const { return registers_; }
  uint16_t start_address() const;  // as written, in cells
  uint8_t preset_row_scan() const { return registers_[kCrtcPresetRowScan] & 0x1f; }
  uint16_t line_compare() const;
  uint8_t max_scan_line() const { return registers_[kCrtcMaxScanLine] & 0x1f; }
  uint8_t offset() const { return registers_[kCrtcOffset]; }
  uint8_t cursor_start() const { return registers_[kCrtcCursorStart]; }  // with the off bit
  uint8_t cursor_start_line() const { return registers_[kCrtcCursorStart] & 0x1f; }
  bool cursor_enabled() const { return !(registers_[kCrtcCursorStart] & kCursorDisabled); }
  uint8_t cursor_end() const { return registers_[kCrtcCursorEnd] & 0x1f; }
  uint16_t cursor_address() const;

  // The start address and preset row scan as the frame `frame` shows them:
  // they take the register values at that frame's start. Call it with the
  // current frame before every write so that the latch sees the values that
  // stood when each frame began.
  void latch_for_frame(int64_t frame);
  uint16_t latched_start_address() const { return latched_start_; }
  uint8_t latched_preset_row_scan() const { return latched_preset_; }

  // Bumps whenever a register changes.
  uint64_t version() const { return version_; }

 private:
  std::array<uint8_t, kCrtcRegisterCount> registers_{};
  uint8_t index_ = 0;
  uint16_t latched_start_ = 0;
  uint8_t latched_preset_ = 0;
  int64_t latched_frame_ = -1;
  uint64_t version_ = 0;
};

}  // namespace zeb4::platform
