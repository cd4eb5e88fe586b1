// Placeholder until the generated fonts land.
#include "platform/vga_render.h"

namespace zeb4::platform {

const std::array<uint8_t, 256 * 16>& rom_font_8x16() {
  static const std::array<uint8_t, 256 * 16> font{};
  return font;
}

const std::array<uint8_t, 256 * 14>& rom_font_8x14() {
  static const std::array<uint8_t, 256 * 14> font{};
  return font;
}

}  // namespace zeb4::platform
