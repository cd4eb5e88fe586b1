/*
 * Translates SDL's key positions into the scan codes the machine's keyboard sends. A readable list
 * of pairs is turned at compile time into a table indexed by SDL scancode, and the one public
 * function is a bounds check and a lookup in it. Scancodes name positions, not characters, so the
 * host's keyboard layout has no influence on the result.
 */
#include "host/sdl_keymap.h"

#include <array>

namespace zeb4::host {
namespace {

// One pair of the list below. The rows are read only while the table is built, so their order
// matters only if a scancode is listed twice: the later row then wins.
struct KeyMapping {
  SDL_Scancode scancode;
  KeyCode code;
};

// Makes a code without the prefix. It has to be constexpr, as does its grey counterpart, because
// the list is a compile-time constant.
constexpr KeyCode kPlain(uint8_t make) {
  return KeyCode{make, false};
}
// The prefix keeps apart keys that share a make code: 0x1c is Return when plain and the keypad's
// Enter when grey, and 0x48 is the keypad's 8 or the Up arrow.
constexpr KeyCode kGrey(uint8_t make) {
  return KeyCode{make, true};
}

// The US layout's keys by position; grey keys carry the E0h prefix.
constexpr KeyMapping kKeyMap[] = {
    {SDL_SCANCODE_ESCAPE, kPlain(0x01)},
    {SDL_SCANCODE_1, kPlain(0x02)},
    {SDL_SCANCODE_2, kPlain(0x03)},
    {SDL_SCANCODE_3, kPlain(0x04)},
    {SDL_SCANCODE_4, kPlain(0x05)},
    {SDL_SCANCODE_5, kPlain(0x06)},
    {SDL_SCANCODE_6, kPlain(0x07)},
    {SDL_SCANCODE_7, kPlain(0x08)},
    {SDL_SCANCODE_8, kPlain(0x09)},
    {SDL_SCANCODE_9, kPlain(0x0a)},
    {SDL_SCANCODE_0, kPlain(0x0b)},
    {SDL_SCANCODE_MINUS, kPlain(0x0c)},
    {SDL_SCANCODE_EQUALS, kPlain(0x0d)},
    {SDL_SCANCODE_BACKSPACE, kPlain(0x0e)},
    {SDL_SCANCODE_TAB, kPlain(0x0f)},
    {SDL_SCANCODE_Q, kPlain(0x10)},
    {SDL_SCANCODE_W, kPlain(0x11)},
    {SDL_SCANCODE_E, kPlain(0x12)},
    {SDL_SCANCODE_R, kPlain(0x13)},
    {SDL_SCANCODE_T, kPlain(0x14)},
    {SDL_SCANCODE_Y, kPlain(0x15)},
    {SDL_SCANCODE_U, kPlain(0x16)},
    {SDL_SCANCODE_I, kPlain(0x17)},
    {SDL_SCANCODE_O, kPlain(0x18)},
    {SDL_SCANCODE_P, kPlain(0x19)},
    {SDL_SCANCODE_LEFTBRACKET, kPlain(0x1a)},
    {SDL_SCANCODE_RIGHTBRACKET, kPlain(0x1b)},
    {SDL_SCANCODE_RETURN, kPlain(0x1c)},
    {SDL_SCANCODE_LCTRL, kPlain(0x1d)},
    {SDL_SCANCODE_A, kPlain(0x1e)},
    {SDL_SCANCODE_S, kPlain(0x1f)},
    {SDL_SCANCODE_D, kPlain(0x20)},
    {SDL_SCANCODE_F, kPlain(0x21)},
    {SDL_SCANCODE_G, kPlain(0x22)},
    {SDL_SCANCODE_H, kPlain(0x23)},
    {SDL_SCANCODE_J, kPlain(0x24)},
    {SDL_SCANCODE_K, kPlain(0x25)},
    {SDL_SCANCODE_L, kPlain(0x26)},
    {SDL_SCANCODE_SEMICOLON, kPlain(0x27)},
    {SDL_SCANCODE_APOSTROPHE, kPlain(0x28)},
    {SDL_SCANCODE_GRAVE, kPlain(0x29)},
    {SDL_SCANCODE_LSHIFT, kPlain(0x2a)},
    {SDL_SCANCODE_BACKSLASH, kPlain(0x2b)},
    {SDL_SCANCODE_NONUSBACKSLASH, kPlain(0x56)},
    {SDL_SCANCODE_Z, kPlain(0x2c)},
    {SDL_SCANCODE_X, kPlain(0x2d)},
    {SDL_SCANCODE_C, kPlain(0x2e)},
    {SDL_SCANCODE_V, kPlain(0x2f)},
    {SDL_SCANCODE_B, kPlain(0x30)},
    {SDL_SCANCODE_N, kPlain(0x31)},
    {SDL_SCANCODE_M, kPlain(0x32)},
    {SDL_SCANCODE_COMMA, kPlain(0x33)},
    {SDL_SCANCODE_PERIOD, kPlain(0x34)},
    {SDL_SCANCODE_SLASH, kPlain(0x35)},
    {SDL_SCANCODE_RSHIFT, kPlain(0x36)},
    {SDL_SCANCODE_KP_MULTIPLY, kPlain(0x37)},
    {SDL_SCANCODE_LALT, kPlain(0x38)},
    {SDL_SCANCODE_SPACE, kPlain(0x39)},
    {SDL_SCANCODE_CAPSLOCK, kPlain(0x3a)},
    {SDL_SCANCODE_F1, kPlain(0x3b)},
    {SDL_SCANCODE_F2, kPlain(0x3c)},
    {SDL_SCANCODE_F3, kPlain(0x3d)},
    {SDL_SCANCODE_F4, kPlain(0x3e)},
    {SDL_SCANCODE_F5, kPlain(0x3f)},
    {SDL_SCANCODE_F6, kPlain(0x40)},
    {SDL_SCANCODE_F7, kPlain(0x41)},
    {SDL_SCANCODE_F8, kPlain(0x42)},
    {SDL_SCANCODE_F9, kPlain(0x43)},
    {SDL_SCANCODE_F10, kPlain(0x44)},
    {SDL_SCANCODE_NUMLOCKCLEAR, kPlain(0x45)},
    {SDL_SCANCODE_SCROLLLOCK, kPlain(0x46)},
    {SDL_SCANCODE_KP_7, kPlain(0x47)},
    {SDL_SCANCODE_KP_8, kPlain(0x48)},
    {SDL_SCANCODE_KP_9, kPlain(0x49)},
    {SDL_SCANCODE_KP_MINUS, kPlain(0x4a)},
    {SDL_SCANCODE_KP_4, kPlain(0x4b)},
    {SDL_SCANCODE_KP_5, kPlain(0x4c)},
    {SDL_SCANCODE_KP_6, kPlain(0x4d)},
    {SDL_SCANCODE_KP_PLUS, kPlain(0x4e)},
    {SDL_SCANCODE_KP_1, kPlain(0x4f)},
    {SDL_SCANCODE_KP_2, kPlain(0x50)},
    {SDL_SCANCODE_KP_3, kPlain(0x51)},
    {SDL_SCANCODE_KP_0, kPlain(0x52)},
    {SDL_SCANCODE_KP_PERIOD, kPlain(0x53)},
    {SDL_SCANCODE_F11, kPlain(0x57)},
    {SDL_SCANCODE_F12, kPlain(0x58)},
    {SDL_SCANCODE_KP_ENTER, kGrey(0x1c)},
    {SDL_SCANCODE_RCTRL, kGrey(0x1d)},
    {SDL_SCANCODE_KP_DIVIDE, kGrey(0x35)},
    {SDL_SCANCODE_RALT, kGrey(0x38)},
    {SDL_SCANCODE_HOME, kGrey(0x47)},
    {SDL_SCANCODE_UP, kGrey(0x48)},
    {SDL_SCANCODE_PAGEUP, kGrey(0x49)},
    {SDL_SCANCODE_LEFT, kGrey(0x4b)},
    {SDL_SCANCODE_RIGHT, kGrey(0x4d)},
    {SDL_SCANCODE_END, kGrey(0x4f)},
    {SDL_SCANCODE_DOWN, kGrey(0x50)},
    {SDL_SCANCODE_PAGEDOWN, kGrey(0x51)},
    {SDL_SCANCODE_INSERT, kGrey(0x52)},
    {SDL_SCANCODE_DELETE, kGrey(0x53)},
};

using KeyTable = std::array<std::optional<KeyCode>, SDL_NUM_SCANCODES>;

// Starts with every entry empty, so a scancode missing from the list stays without a code.
constexpr KeyTable make_table() {
  KeyTable table{};
  // The scancode itself is the index. Since the table is evaluated by the compiler, a row with an
  // index outside the array would stop the build instead of writing past its end.
  for (const KeyMapping& m : kKeyMap) table[m.scancode] = m.code;
  return table;
}

// Constant data, ready before any code runs, so a lookup depends on no start-up order and needs no
// locking.
constexpr KeyTable kTable = make_table();

}  // namespace

// An empty result means the machine has no such key here; Pause, Print Screen and the GUI keys are
// examples. The window host ignores those presses and releases.
std::optional<KeyCode> set1_from_sdl(SDL_Scancode scancode) {
  // Indexing the array checks nothing, so values outside the enumeration's range have to be turned
  // away first.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return std::nullopt;
  return kTable[scancode];
}

}  // namespace zeb4::host
