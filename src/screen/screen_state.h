// The screen services' records, one of each for the whole run, owned by the
// caller of the screen operations: the fade record (fades.h), the font
// record (text_mode.h) and the picture viewer's record (picture.h). Records
// only, so that holding them does not tie the holder to the operations.
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::screen {

using Palette = std::array<uint8_t, 768>;  // 256 entries of red, green, blue, 0..63

inline constexpr int16_t kFadeLevels = 64;      // a complete fade-in ends at this step
inline constexpr int16_t kFadedOut = -1;        // fade step after a complete fade-out
inline constexpr uint32_t kFadeWaitUs = 3000;   // the usual wait before each fade step
inline constexpr uint32_t kTickWaitTicks = 16;  // about 0.88 s

// The wait length and fade step that callers set before each wait or fade,
// the fade source palette, the saved text palette (written once by
// capture_text_palette) and the palette file handle that fade_in_from_file
// reads and closes.
struct Fades {
  uint32_t wait_length = 0;  // microseconds of the next wait
  Palette fade_source{};
  Palette saved_text_palette{};
  int16_t fade_step = 0;  // 0..63 while fading, 64 after a fade-in, -1 after a fade-out
  uint16_t palette_file_handle = 0;
};

// Font choices.
inline constexpr uint8_t kFontNormal = 1, kFontCrunched = 2, kFontSmall = 3;

// The font choice (changed by the Options screen, set to Normal by the main
// sequence before its last mode sets), the font offset that load_font reads
// and the font buffer. Where the container keeps the two font files is the
// owner's to say: it sets them from its catalogue.
struct Fonts {
  uint8_t font_choice = kFontSmall;
  uint32_t font_offset = 0;
  std::array<uint8_t, 4096> font_buffer{};  // 256 glyphs x 16 rows
  uint32_t normal_font_offset = 0;          // font choice 1
  uint32_t small_font_offset = 0;           // font choice 3
};

inline constexpr uint16_t kPictureWindows = 5;  // 5 x 64 KB cover the 300 KB picture

// Callers set the picture and palette offsets before show_picture.
struct PictureViewer {
  uint32_t picture_offset = 0;      // input
  uint32_t palette_offset = 0;      // input
  uint16_t window_granularity = 0;  // KB, from the mode information
  std::array<uint8_t, 256> mode_info{};
  uint16_t window_counter = 0;  // 0..4
};

}  // namespace zeb4::screen
