#include "screen/text_mode.h"

#include "platform/machine.h"
#include "screen/container_reader.h"
#include "screen/vga_ports.h"

namespace zeb4::screen {

namespace {

constexpr uint16_t kGlyphCount = 256;
constexpr uint8_t kGlyphRows = 16;
constexpr uint8_t kFontBlock = 0;

}  // namespace

void set_text_mode(platform::Machine& pc, Fonts& f, ContainerReader& container) {
  pc.video_set_mode(kTextMode);
  select_font(pc, f, container);
}

void select_font(platform::Machine& pc, Fonts& f, ContainerReader& container) {
  // Compared as a signed byte: 1 or less is Normal, 3 or more Small.
  const auto choice = int8_t(f.font_choice);
  if (choice == kFontCrunched) {
    // The adapter's 8x14 glyphs in the top rows of the 16-line cells.
    pc.video_load_rom_8x14(kFontBlock);
    return;
  }
  load_font(pc, f, container, choice <= kFontNormal ? f.normal_font_offset : f.small_font_offset);
}

void load_font(platform::Machine& pc, Fonts& f, ContainerReader& container, uint32_t font_offset) {
  container.read_item(font_offset, f.font_buffer.data(), uint16_t(f.font_buffer.size()));
  pc.video_load_user_font(f.font_buffer.data(), kGlyphCount, 0, kFontBlock, kGlyphRows);
}

void hide_cursor(platform::Machine& pc) {
  pc.video_set_cursor_shape(kCursorHiddenStart, 0);
}

}  // namespace zeb4::screen
