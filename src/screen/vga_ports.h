// The VGA ports, registers and memory windows the screen operations use, and
// small helpers for the indexed CRTC. Constants only; nothing here keeps state.
//
// Facts and their sources: docs/hardware.md, "VGA in mode 3".
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace zeb4::screen {

// DAC: read index, write index, data (three 6-bit values an entry, red first).
inline constexpr uint16_t kDacReadIndex = 0x3c7;
inline constexpr uint16_t kDacWriteIndex = 0x3c8;
inline constexpr uint16_t kDacData = 0x3c9;

// Input status 1.
inline constexpr uint16_t kInputStatus = 0x3da;
inline constexpr uint8_t kStatusVerticalRetrace = 0x08;  // bit 3
inline constexpr uint8_t kStatusDisplayBlank = 0x01;     // bit 0: blanking

// CRTC index and data ports and the registers the magazine writes.
inline constexpr uint16_t kCrtcIndex = 0x3d4;
inline constexpr uint16_t kCrtcData = 0x3d5;
inline constexpr uint8_t kCrtcOverflow = 0x07;  // bit 4: line compare bit 8
inline constexpr uint8_t kCrtcPresetRowScan = 0x08;
inline constexpr uint8_t kCrtcMaxScanLine = 0x09;  // bit 6: line compare bit 9
inline constexpr uint8_t kCrtcStartAddressHigh = 0x0c;
inline constexpr uint8_t kCrtcStartAddressLow = 0x0d;
inline constexpr uint8_t kCrtcLineCompare = 0x18;  // bits 0-7
inline constexpr uint8_t kOverflowLineCompareBit8 = 0x10;
inline constexpr uint8_t kMaxScanLineCompareBit9 = 0x40;

// Keyboard controller data port: the last byte the keyboard delivered.
inline constexpr uint16_t kKeyboardData = 0x60;

// Video modes and memory.
inline constexpr uint8_t kTextMode = 0x03;
inline constexpr uint16_t kVbeMode640x480x256 = 0x101;
inline constexpr uint8_t kVbeWindowA = 0;
inline constexpr platform::FarPtr kTextMemory{0x0000, 0xb800};
inline constexpr uint32_t kTextMemoryBytes = 32 * 1024;
inline constexpr uint16_t kTextColumns = 80;
inline constexpr uint16_t kCellBytes = 2;  // character, attribute
inline constexpr platform::FarPtr kVbeWindow{0x0000, 0xa000};
// Cursor shape with start line 20h: bit 5 switches the cursor off.
inline constexpr uint8_t kCursorHiddenStart = 0x20;

inline void crtc_write(platform::Machine& pc, uint8_t index, uint8_t value) {
  pc.out8(kCrtcIndex, index);
  pc.out8(kCrtcData, value);
}

inline uint8_t crtc_read(platform::Machine& pc, uint8_t index) {
  pc.out8(kCrtcIndex, index);
  return pc.in8(kCrtcData);
}

// Address of a cell's byte in text memory (cell = row * 80 + column).
inline uint8_t* text_cell(platform::Machine& pc, uint16_t cell) {
  return pc.linear(kTextMemory.linear() + uint32_t{cell} * kCellBytes);
}

}  // namespace zeb4::screen
