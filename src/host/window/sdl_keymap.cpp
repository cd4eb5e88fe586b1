#include "host/window/sdl_keymap.h"

namespace zeb4::host {

// SDL's scancodes are the USB HID usages of the keyboard page.
std::optional<KeyCode> set1_from_sdl(SDL_Scancode scancode) {
  if (scancode < 0) return std::nullopt;
  return key_from_usb_usage(static_cast<uint32_t>(scancode));
}

}  // namespace zeb4::host
