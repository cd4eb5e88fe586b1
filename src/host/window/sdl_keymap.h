// Host keys to PC keyboard set-1 make codes.
#pragma once

#include <SDL.h>

#include <optional>

#include "host/common/key_table.h"

namespace zeb4::host {

// The make code of a host key; nothing for keys the PC keyboard lacks.
std::optional<KeyCode> set1_from_sdl(SDL_Scancode scancode);

}  // namespace zeb4::host
