// Text mode 3 and the three fonts. Owns the font record: the font choice
// (changed by the Options screen, set to Normal by the main sequence before
// its last mode sets), the font offset that load_font reads and the font
// buffer.
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::control {
struct Magazine;
}

namespace zeb4::screen {

// Font choices.
inline constexpr uint8_t kFontNormal = 1, kFontCrunched = 2, kFontSmall = 3;

struct Fonts {
  uint8_t font_choice = kFontSmall;
  uint32_t font_offset = 0;
  std::array<uint8_t, 4096> font_buffer{};  // 256 glyphs x 16 rows
};

// Mode 3 (screen cleared, CRTC and DAC at the mode's values), then select_font.
void set_text_mode(control::Magazine& m);
// Loads the glyphs of the font choice; the text on screen stays.
void select_font(control::Magazine& m);
// Reads the font at the font offset from the container and loads it.
void load_font(control::Magazine& m);
// INT 10h 01h with start line 20h.
void hide_cursor(control::Magazine& m);

}  // namespace zeb4::screen
