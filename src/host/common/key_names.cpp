/*
 * Resolves a key name by its form: one character, a hex make code, or else a script name from the
 * key table. A name that fits one of the first two forms is settled there and never falls through
 * to the table.
 */
#include "host/common/key_names.h"

#include <cctype>
#include <charconv>
#include <string>

#include "platform/scan_codes.h"

namespace zeb4::host {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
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
    // A letter or a digit: the key that types it.
    const auto c = static_cast<unsigned char>(name[0]);
    // Letters and digits have no script name in the table, so they go by DOM code: "a" becomes
    // "KeyA".
    if (std::isalpha(c)) return key_from_dom_code(std::string("Key") + char(std::toupper(c)));
    if (std::isdigit(c)) return key_from_dom_code(std::string("Digit") + char(c));
    return std::nullopt;
  }
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    unsigned value = 0;
    const char* first = name.data() + 2;
    const char* last = name.data() + name.size();
    // The whole text must be hex: "0x1CZ" stops at Z and is refused.
    auto [end, error] = std::from_chars(first, last, value, 16);
    if (error != std::errc{} || end != last || value == 0 || value >= platform::scan::kBreakBit) {
      return std::nullopt;
    }
    // Never extended, so a grey key can only be given by name.
    return KeyCode{static_cast<uint8_t>(value), false};
  }
  for (const HostKey& key : host_keys()) {
    if (!key.script_name.empty() && equal_ignoring_case(key.script_name, name)) return key.code;
  }
  return std::nullopt;
}

}  // namespace zeb4::host
