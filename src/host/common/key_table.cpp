/*
 * Ties a key's USB usage, DOM code and script name to one make code, with the rows of kHostKeys as
 * the single source. USB usages are answered from an array that the compiler fills from those
 * rows; DOM codes are found by scanning the rows themselves, and key_from_name scans them through
 * host_keys() for script names. A key without a row comes back as nullopt, so the caller decides
 * what an unknown key means. All the data is constant, so the lookups share no changing state and
 * may be called in any order.
 */
#include "host/common/key_table.h"

#include <array>

#include "platform/scan_codes.h"

namespace zeb4::host {
namespace {

namespace scan = platform::scan;

// For keys sent without the E0h prefix. The numeric keypad's arrows belong here: Numpad8 and
// ArrowUp share scan::kUp and differ only in this flag.
constexpr KeyCode plain(uint8_t make) {
  return KeyCode{make, false};
}
// For keys sent with the E0h prefix. The flag is part of the key's identity, since KeyCode's
// comparison covers both fields: NumpadEnter and Enter have the same make code but are unequal.
constexpr KeyCode grey(uint8_t make) {
  return KeyCode{make, true};
}

// The US layout's keys by position.
// clang-format off
constexpr HostKey kHostKeys[] = {
    {0x29, "Escape",         "Esc",       plain(scan::kEsc)},
    {0x1e, "Digit1",         "",          plain(scan::k1)},
    {0x1f, "Digit2",         "",          plain(scan::k2)},
    {0x20, "Digit3",         "",          plain(scan::k3)},
    {0x21, "Digit4",         "",          plain(scan::k4)},
    {0x22, "Digit5",         "",          plain(scan::k5)},
    {0x23, "Digit6",         "",          plain(scan::k6)},
    {0x24, "Digit7",         "",          plain(scan::k7)},
    {0x25, "Digit8",         "",          plain(scan::k8)},
    {0x26, "Digit9",         "",          plain(scan::k9)},
    {0x27, "Digit0",         "",          plain(scan::k0)},
    {0x2d, "Minus",          "Minus",     plain(scan::kMinus)},
    {0x2e, "Equal",          "Equals",    plain(scan::kEquals)},
    {0x2a, "Backspace",      "Backspace", plain(scan::kBackspace)},
    {0x2b, "Tab",            "Tab",       plain(scan::kTab)},
    {0x14, "KeyQ",           "",          plain(scan::kQ)},
    {0x1a, "KeyW",           "",          plain(scan::kW)},
    {0x08, "KeyE",           "",          plain(scan::kE)},
    {0x15, "KeyR",           "",          plain(scan::kR)},
    {0x17, "KeyT",           "",          plain(scan::kT)},
    {0x1c, "KeyY",           "",          plain(scan::kY)},
    {0x18, "KeyU",           "",          plain(scan::kU)},
    {0x0c, "KeyI",           "",          plain(scan::kI)},
    {0x12, "KeyO",           "",          plain(scan::kO)},
    {0x13, "KeyP",           "",          plain(scan::kP)},
    {0x2f, "BracketLeft",    "LBracket",  plain(scan::kLeftBracket)},
    {0x30, "BracketRight",   "RBracket",  plain(scan::kRightBracket)},
    {0x28, "Enter",          "Enter",     plain(scan::kEnter)},
    {0xe0, "ControlLeft",    "",          plain(scan::kCtrl)},
    {0x04, "KeyA",           "",          plain(scan::kA)},
    {0x16, "KeyS",           "",          plain(scan::kS)},
    {0x07, "KeyD",           "",          plain(scan::kD)},
    {0x09, "KeyF",           "",          plain(scan::kF)},
    {0x0a, "KeyG",           "",          plain(scan::kG)},
    {0x0b, "KeyH",           "",          plain(scan::kH)},
    {0x0d, "KeyJ",           "",          plain(scan::kJ)},
    {0x0e, "KeyK",           "",          plain(scan::kK)},
    {0x0f, "KeyL",           "",          plain(scan::kL)},
    {0x33, "Semicolon",      "",          plain(scan::kSemicolon)},
    {0x34, "Quote",          "",          plain(scan::kApostrophe)},
    {0x35, "Backquote",      "",          plain(scan::kGrave)},
    {0xe1, "ShiftLeft",      "",          plain(scan::kLeftShift)},
    {0x31, "Backslash",      "",          plain(scan::kBackslash)},
    {0x64, "IntlBackslash",  "",          plain(scan::kNonUsBackslash)},
    {0x1d, "KeyZ",           "",          plain(scan::kZ)},
    {0x1b, "KeyX",           "",          plain(scan::kX)},
    {0x06, "KeyC",           "",          plain(scan::kC)},
    {0x19, "KeyV",           "",          plain(scan::kV)},
    {0x05, "KeyB",           "",          plain(scan::kB)},
    {0x11, "KeyN",           "",          plain(scan::kN)},
    {0x10, "KeyM",           "",          plain(scan::kM)},
    {0x36, "Comma",          "",          plain(scan::kComma)},
    {0x37, "Period",         "",          plain(scan::kPeriod)},
    {0x38, "Slash",          "",          plain(scan::kSlash)},
    {0xe5, "ShiftRight",     "",          plain(scan::kRightShift)},
    {0x55, "NumpadMultiply", "",          plain(scan::kKeypadMultiply)},
    {0xe2, "AltLeft",        "",          plain(scan::kAlt)},
    {0x2c, "Space",          "Space",     plain(scan::kSpace)},
    {0x39, "CapsLock",       "",          plain(scan::kCapsLock)},
    {0x3a, "F1",             "F1",        plain(scan::kF1)},
    {0x3b, "F2",             "F2",        plain(scan::kF2)},
    {0x3c, "F3",             "F3",        plain(scan::kF3)},
    {0x3d, "F4",             "F4",        plain(scan::kF4)},
    {0x3e, "F5",             "F5",        plain(scan::kF5)},
    {0x3f, "F6",             "F6",        plain(scan::kF6)},
    {0x40, "F7",             "F7",        plain(scan::kF7)},
    {0x41, "F8",             "F8",        plain(scan::kF8)},
    {0x42, "F9",             "F9",        plain(scan::kF9)},
    {0x43, "F10",            "F10",       plain(scan::kF10)},
    {0x53, "NumLock",        "",          plain(scan::kNumLock)},
    {0x47, "ScrollLock",     "",          plain(scan::kScrollLock)},
    {0x5f, "Numpad7",        "",          plain(scan::kHome)},
    {0x60, "Numpad8",        "",          plain(scan::kUp)},
    {0x61, "Numpad9",        "",          plain(scan::kPageUp)},
    {0x56, "NumpadSubtract", "KpMinus",   plain(scan::kKeypadMinus)},
    {0x5c, "Numpad4",        "",          plain(scan::kLeft)},
    {0x5d, "Numpad5",        "",          plain(scan::kKeypad5)},
    {0x5e, "Numpad6",        "",          plain(scan::kRight)},
    {0x57, "NumpadAdd",      "KpPlus",    plain(scan::kKeypadPlus)},
    {0x59, "Numpad1",        "",          plain(scan::kEnd)},
    {0x5a, "Numpad2",        "",          plain(scan::kDown)},
    {0x5b, "Numpad3",        "",          plain(scan::kPageDown)},
    {0x62, "Numpad0",        "",          plain(scan::kInsert)},
    {0x63, "NumpadDecimal",  "",          plain(scan::kDelete)},
    {0x44, "F11",            "F11",       plain(scan::kF11)},
    {0x45, "F12",            "F12",       plain(scan::kF12)},
    {0x58, "NumpadEnter",    "",          grey(scan::kEnter)},
    {0xe4, "ControlRight",   "",          grey(scan::kCtrl)},
    {0x54, "NumpadDivide",   "",          grey(scan::kSlash)},
    {0xe6, "AltRight",       "",          grey(scan::kAlt)},
    {0x4a, "Home",           "Home",      grey(scan::kHome)},
    {0x52, "ArrowUp",        "Up",        grey(scan::kUp)},
    {0x4b, "PageUp",         "PgUp",      grey(scan::kPageUp)},
    {0x50, "ArrowLeft",      "Left",      grey(scan::kLeft)},
    {0x4f, "ArrowRight",     "Right",     grey(scan::kRight)},
    {0x4d, "End",            "End",       grey(scan::kEnd)},
    {0x51, "ArrowDown",      "Down",      grey(scan::kDown)},
    {0x4e, "PageDown",       "PgDn",      grey(scan::kPageDown)},
    {0x49, "Insert",         "",          grey(scan::kInsert)},
    {0x4c, "Delete",         "",          grey(scan::kDelete)},
};
// clang-format on

// Usages of the keyboard page run up to E7h (the right GUI key).
constexpr size_t kUsageCount = 0xe8;
using UsageTable = std::array<std::optional<KeyCode>, kUsageCount>;

// Inverts the rows into an array indexed by USB usage. Entries start empty, so a usage that no row
// names stays nullopt: 0x04 ends up holding the code for KeyA, while 0x48, which has no row, holds
// nothing.
constexpr UsageTable make_usage_table() {
  UsageTable table{};
  // Each usage in the rows must be below kUsageCount. As the table is evaluated at compile time, a
  // larger one would stop the build rather than write past the array. Two rows with the same usage
  // would compile, and the later one would win here.
  for (const HostKey& k : kHostKeys) table[k.usb_usage] = k.code;
  return table;
}
// Being constexpr, the table is complete before any code runs, so a lookup made during static
// initialisation finds it filled too.
constexpr UsageTable kByUsage = make_usage_table();

}  // namespace

// The span views the constant table, and the names in its rows are string literals, so callers may
// keep either for the whole run. The rows come in the order written above.
std::span<const HostKey> host_keys() {
  return kHostKeys;
}

// Finds the key with one array access, which suits hosts that look up a code for every key event.
// 0xe0 gives the left Ctrl key; 0xe7 is inside the array but has no row, so it gives nullopt.
std::optional<KeyCode> key_from_usb_usage(uint32_t usage) {
  // The argument is wider than the table, so this bound must come before the indexing: 0xe8 is the
  // first value refused.
  if (usage >= kUsageCount) return std::nullopt;
  return kByUsage[usage];
}

// Compares the code exactly, case included: "KeyA" is found and "keya" is not. Callers that accept
// either case, as key_from_name does for letters, must build the exact spelling first.
std::optional<KeyCode> key_from_dom_code(std::string_view code) {
  // The first matching row wins, so DOM codes have to stay unique for every row to be reachable.
  // Each row has one, so an empty code matches nothing.
  for (const HostKey& k : kHostKeys)
    if (k.dom_code == code) return k.code;
  return std::nullopt;
}

}  // namespace zeb4::host
