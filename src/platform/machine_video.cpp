// The machine's INT 10h services and its picture, forwarded to the VGA. Each
// service costs machine time like every other BIOS call; the picture carries the mouse driver's
// text pointer while it is shown.
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/vga.h"
#include "platform/vga_render.h"

namespace zeb4::platform {

// Drops console_pending_ before the mode changes, as video_set_cursor_position does before moving
// the cursor; teletype output leaves it alone.
void Machine::video_set_mode(uint8_t mode) {
  operation(kServiceCost);
  console_pending_.clear();
  vga().set_mode(mode);
}
void Machine::video_set_cursor_shape(uint8_t start, uint8_t end) {
  operation(kServiceCost);
  vga().set_cursor_shape(start, end);
}
void Machine::video_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
  operation(kServiceCost);
  console_pending_.clear();
  vga().set_cursor_position(page, row, column);
}
void Machine::video_write_teletype(uint8_t character) {
  operation(kServiceCost);
  vga().write_teletype(character);
}
void Machine::video_load_user_font(const uint8_t* glyphs, uint16_t count, uint16_t first,
                                   uint8_t block, uint8_t bytes_per_glyph) {
  operation(kServiceCost);
  vga().load_user_font(glyphs, count, first, block, bytes_per_glyph);
}
void Machine::video_load_rom_8x14(uint8_t block) {
  operation(kServiceCost);
  vga().load_rom_8x14(block);
}
// Answers from the ROM font table without going through the VGA, so fonts loaded into its blocks
// play no part in the result.
const uint8_t* Machine::video_rom_font_8x14() {
  operation(kServiceCost);
  return rom_font_8x14().data();
}
uint16_t Machine::vbe_mode_info(uint16_t mode, uint8_t* info256) {
  operation(kServiceCost);
  return vga().vbe_mode_info(mode, info256);
}
uint16_t Machine::vbe_set_mode(uint16_t mode) {
  operation(kServiceCost);
  return vga().vbe_set_mode(mode);
}
uint16_t Machine::vbe_set_window(uint8_t window, uint16_t position) {
  operation(kServiceCost);
  return vga().vbe_set_window(window, position);
}
// The pointer cell is empty while the mouse is hidden, and the picture is then drawn without a
// pointer. Takes no service cost, since this is not a BIOS call.
void Machine::render(Frame& out) {
  vga().render(out, mouse().pointer_cell());
}
Nanos Machine::next_display_flip() const {
  return vga_->next_display_flip();
}

// Passes the same pointer cell as render(), so the answer can take account of the pointer being
// shown, hidden or moved to another cell. Movement inside one cell passes the same value as
// before.
uint64_t Machine::display_generation() {
  return vga().display_generation(mouse().pointer_cell());
}

}  // namespace zeb4::platform
