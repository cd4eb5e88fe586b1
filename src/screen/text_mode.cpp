#include "screen/text_mode.h"

#include "control/catalogue.h"
#include "control/magazine.h"
#include "screen/vga_ports.h"

namespace zeb4::screen {

namespace {

constexpr uint16_t kGlyphCount = 256;
constexpr uint8_t kGlyphRows = 16;
constexpr uint8_t kFontBlock = 0;

}  // namespace

void set_text_mode(control::Magazine& m) {
  m.pc.video_set_mode(kTextMode);
  select_font(m);
}

void select_font(control::Magazine& m) {
  // Compared as a signed byte: 1 or less is Normal, 3 or more Small.
  const auto choice = int8_t(m.fonts.font_choice);
  if (choice == kFontCrunched) {
    // The adapter's 8x14 glyphs in the top rows of the 16-line cells.
    m.pc.video_load_rom_8x14(kFontBlock);
    return;
  }
  m.fonts.font_offset =
      choice <= kFontNormal ? control::kNormalFontOffset : control::kSmallFontOffset;
  load_font(m);
}

void load_font(control::Magazine& m) {
  control::read_item(m, m.fonts.font_offset, m.fonts.font_buffer.data(),
                     uint16_t(m.fonts.font_buffer.size()));
  m.pc.video_load_user_font(m.fonts.font_buffer.data(), kGlyphCount, 0, kFontBlock, kGlyphRows);
}

void hide_cursor(control::Magazine& m) {
  m.pc.video_set_cursor_shape(kCursorHiddenStart, 0);
}

}  // namespace zeb4::screen
