// The host keys the PC keyboard has, in one table: each key's USB HID usage
// (keyboard page), which is also SDL's scancode and what a browser's
// KeyboardEvent.code names, and its set-1 make code. Every host's key map
// and the headless script's key names look keys up here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zeb4::host {

struct KeyCode {
  uint8_t make = 0;       // set-1 make code, below 80h
  bool extended = false;  // grey keys, sent with the E0h prefix
  friend bool operator==(KeyCode, KeyCode) = default;
};

struct HostKey {
  uint16_t usb_usage = 0;        // HID keyboard page; SDL_Scancode has the same values
  std::string_view dom_code;     // KeyboardEvent.code
  std::string_view script_name;  // the headless script's name, where it has one
  KeyCode code;
};

std::span<const HostKey> host_keys();

std::optional<KeyCode> key_from_usb_usage(uint32_t usage);
std::optional<KeyCode> key_from_dom_code(std::string_view code);

}  // namespace zeb4::host
