#include "screen/text_mode.h"

#include <array>

#include "platform/machine.h"
#include "screen/container_reader.h"
#include "screen/vga_ports.h"

namespace zeb4::screen {

namespace {

constexpr uint16_t kGlyphCount = 256;
constexpr uint8_t kGlyphRows = 16;
constexpr uint8_t kFontBlock = 0;
constexpr int kRomGlyphRows = 14;
// Shades, box lines and blocks (B0h-DFh) join the cell below: in the 16-line
// cell their last two rows go on down to its edge. Rows 12-13 rather than 13
// alone, so that the shades keep their two-row pattern.
constexpr int kFirstJoiningGlyph = 0xB0, kLastJoiningGlyph = 0xDF;

// The adapter's 8x14 glyphs (INT 10h 1130h) in the top rows of 16-line
// cells, the rows below them blank or carried on for the joining glyphs, so
// that no two rows keep what an earlier font left there.
void build_crunched_font(const uint8_t* rom, std::array<uint8_t, 4096>& font) {
  for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
    const uint8_t* from = rom + glyph * kRomGlyphRows;
    uint8_t* to = font.data() + glyph * kGlyphRows;
    const bool joins = glyph >= kFirstJoiningGlyph && glyph <= kLastJoiningGlyph;
    for (int row = 0; row < kGlyphRows; ++row) {
      if (row < kRomGlyphRows) {
        to[row] = from[row];
      } else {
        to[row] = joins ? from[row - 2] : 0;
      }
    }
  }
}

}  // namespace

void set_text_mode(platform::Machine& pc, Fonts& f, ContainerReader& container) {
  pc.video_set_mode(kTextMode);
  select_font(pc, f, container);
}

void select_font(platform::Machine& pc, Fonts& f, ContainerReader& container) {
  // Compared as a signed byte: 1 or less is Normal, 3 or more Small.
  const auto choice = int8_t(f.font_choice);
  if (choice == kFontCrunched) {
    build_crunched_font(pc.video_rom_font_8x14(), f.font_buffer);
    pc.video_load_user_font(f.font_buffer.data(), kGlyphCount, 0, kFontBlock, kGlyphRows);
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
