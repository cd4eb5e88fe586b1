// Key names of the headless script, as set-1 make codes.
#pragma once

#include <optional>
#include <string_view>

#include "host/key_table.h"

namespace zeb4::host {

// A name such as "Esc", "PgDn", "a" or "7" (case-insensitive), or a make
// code written in hex such as "0x1C".
std::optional<KeyCode> key_from_name(std::string_view name);

}  // namespace zeb4::host
