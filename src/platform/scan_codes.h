// PC keyboard set-1 make codes: the keys of the US layout by position. A
// release arrives as the make code with kBreakBit set; the grey keys (cursor
// block, keypad Enter and divide, right Ctrl and Alt) are sent after an
// kExtendedPrefix byte and share their make code with the keypad key.
//
// The one list of these numbers: the magazine's key loops, the hosts' key
// maps and the tests all name keys from here.
//
// Facts and their sources: docs/hardware.md, "Keyboard".
#pragma once

#include <cstdint>

namespace zeb4::platform::scan {

inline constexpr uint8_t kBreakBit = 0x80;
inline constexpr uint8_t kExtendedPrefix = 0xe0;

// clang-format off
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t k1 = 0x02, k2 = 0x03, k3 = 0x04, k4 = 0x05, k5 = 0x06;
inline constexpr uint8_t k6 = 0x07, k7 = 0x08, k8 = 0x09, k9 = 0x0a, k0 = 0x0b;
inline constexpr uint8_t kMinus = 0x0c, kEquals = 0x0d, kBackspace = 0x0e, kTab = 0x0f;
inline constexpr uint8_t kQ = 0x10, kW = 0x11, kE = 0x12, kR = 0x13, kT = 0x14;
inline constexpr uint8_t kY = 0x15, kU = 0x16, kI = 0x17, kO = 0x18, kP = 0x19;
inline constexpr uint8_t kLeftBracket = 0x1a, kRightBracket = 0x1b, kEnter = 0x1c, kCtrl = 0x1d;
inline constexpr uint8_t kA = 0x1e, kS = 0x1f, kD = 0x20, kF = 0x21, kG = 0x22;
inline constexpr uint8_t kH = 0x23, kJ = 0x24, kK = 0x25, kL = 0x26;
inline constexpr uint8_t kSemicolon = 0x27, kApostrophe = 0x28, kGrave = 0x29;
inline constexpr uint8_t kLeftShift = 0x2a, kBackslash = 0x2b;
inline constexpr uint8_t kZ = 0x2c, kX = 0x2d, kC = 0x2e, kV = 0x2f, kB = 0x30;
inline constexpr uint8_t kN = 0x31, kM = 0x32, kComma = 0x33, kPeriod = 0x34, kSlash = 0x35;
inline constexpr uint8_t kRightShift = 0x36, kKeypadMultiply = 0x37, kAlt = 0x38;
inline constexpr uint8_t kSpace = 0x39, kCapsLock = 0x3a;
inline constexpr uint8_t kF1 = 0x3b, kF2 = 0x3c, kF3 = 0x3d, kF4 = 0x3e, kF5 = 0x3f;
inline constexpr uint8_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
inline constexpr uint8_t kNumLock = 0x45, kScrollLock = 0x46;
// The keypad; with the E0h prefix the same codes are the grey cursor keys.
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kKeypadMinus = 0x4a;
inline constexpr uint8_t kLeft = 0x4b, kKeypad5 = 0x4c, kRight = 0x4d, kKeypadPlus = 0x4e;
inline constexpr uint8_t kEnd = 0x4f, kDown = 0x50, kPageDown = 0x51;
inline constexpr uint8_t kInsert = 0x52, kDelete = 0x53;
inline constexpr uint8_t kNonUsBackslash = 0x56, kF11 = 0x57, kF12 = 0x58;
// clang-format on

}  // namespace zeb4::platform::scan
