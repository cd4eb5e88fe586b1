// Key names of the headless script, as set-1 make codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zeb4::host {

struct KeyCode {
  uint8_t make = 0;       // set-1 make code, below 80h
  bool extended = false;  // grey keys, sent with the E0h prefix
  friend bool operator==(KeyCode, KeyCode) = default;
};

// The grey arrow keys, which the mouse wheel's notches also press.
inline constexpr KeyCode kKeyUp{0x48, true};
inline constexpr KeyCode kKeyDown{0x50, true};

// A name such as "Esc", "PgDn", "a" or "7" (case-insensitive), or a make
// code written in hex such as "0x1C".
std::optional<KeyCode> key_from_name(std::string_view name);

}  // namespace zeb4::host
