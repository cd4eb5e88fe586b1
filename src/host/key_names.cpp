/*
 * Turns a key's written name into a make code by one of three routes, chosen by the form of the
 * name. A single letter or digit indexes a code table, a 0x prefix is read as a hex number, and
 * other names are searched for in kNamedKeys. A name that fits none of them gives nullopt, and no
 * state is kept between calls.
 */
#include "host/key_names.h"

#include <array>
#include <cctype>
#include <charconv>

namespace zeb4::host {
namespace {

struct NamedKey {
  std::string_view name;
  KeyCode code;
};

constexpr KeyCode kPlain(uint8_t make) {
  return KeyCode{make, false};
}
// The extended flag tells the grey Left from the keypad key that shares its make code, 0x4b.
constexpr KeyCode kGrey(uint8_t make) {
  return KeyCode{make, true};
}

constexpr NamedKey kNamedKeys[] = {
    {"Esc", kPlain(0x01)},     {"Enter", kPlain(0x1c)},     {"Space", kPlain(0x39)},
    {"Tab", kPlain(0x0f)},     {"Backspace", kPlain(0x0e)}, {"F1", kPlain(0x3b)},
    {"F2", kPlain(0x3c)},      {"F3", kPlain(0x3d)},        {"F4", kPlain(0x3e)},
    {"F5", kPlain(0x3f)},      {"F6", kPlain(0x40)},        {"F7", kPlain(0x41)},
    {"F8", kPlain(0x42)},      {"F9", kPlain(0x43)},        {"F10", kPlain(0x44)},
    {"F11", kPlain(0x57)},     {"F12", kPlain(0x58)},       {"Minus", kPlain(0x0c)},
    {"Equals", kPlain(0x0d)},  {"LBracket", kPlain(0x1a)},  {"RBracket", kPlain(0x1b)},
    {"KpMinus", kPlain(0x4a)}, {"KpPlus", kPlain(0x4e)},    {"Up", kKeyUp},
    {"Down", kKeyDown},        {"Left", kGrey(0x4b)},       {"Right", kGrey(0x4d)},
    {"Home", kGrey(0x47)},     {"End", kGrey(0x4f)},        {"PgUp", kGrey(0x49)},
    {"PgDn", kGrey(0x51)},
};

// Set-1 make codes of the letters A-Z and of the digits 0-9.
constexpr std::array<uint8_t, 26> kLetterCodes = {
    0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c};
// Indexed by the digit's value, so 0 comes first although its code, 0x0b, follows that of 9.
constexpr std::array<uint8_t, 10> kDigitCodes = {0x0b, 0x02, 0x03, 0x04, 0x05,
                                                 0x06, 0x07, 0x08, 0x09, 0x0a};

constexpr uint8_t kBreakBit = 0x80;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Cast first, since tolower is undefined for negative values other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<KeyCode> key_from_name(std::string_view name) {
  if (name.size() == 1) {
    auto c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (c >= 'a' && c <= 'z') return kPlain(kLetterCodes[c - 'a']);
    if (c >= '0' && c <= '9') return kPlain(kDigitCodes[c - '0']);
    return std::nullopt;
  }
  // A bare "0x" fails the length test and goes on to the name search, where nothing matches.
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    unsigned value = 0;
    const char* first = name.data() + 2;
    const char* last = name.data() + name.size();
    auto [end, error] = std::from_chars(first, last, value, 16);
    // The whole text must be hex and the value within 1 to 0x7f: "0x1C" gives 0x1c, while "0x1Cg"
    // and "0x9C" are refused.
    if (error != std::errc{} || end != last || value == 0 || value >= kBreakBit) {
      return std::nullopt;
    }
    // A hex code is always a plain key; the grey ones need their names.
    return kPlain(static_cast<uint8_t>(value));
  }
  for (const NamedKey& key : kNamedKeys) {
    if (equal_ignoring_case(key.name, name)) return key.code;
  }
  return std::nullopt;
}

}  // namespace zeb4::host
