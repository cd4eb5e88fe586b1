// Key names of the headless script, as set-1 make codes.
#pragma once

#include <optional>
#include <string_view>

#include "host/common/key_table.h"

namespace zeb4::host {

// The grey arrow keys, which the mouse wheel's notches also press.
inline constexpr KeyCode kKeyUp{0x48, true};
inline constexpr KeyCode kKeyDown{0x50, true};

// A name such as "Esc", "PgDn", "a" or "7" (case-insensitive), or a make
// code written in hex such as "0x1C".
std::optional<KeyCode> key_from_name(std::string_view name);

}  // namespace zeb4::host
