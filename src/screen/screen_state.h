// The screen services' records, one of each for the whole run, owned by the
// caller of the screen operations: the fade record (fades.h) and the font
// record (text_mode.h). Records only, so that holding them does not tie the
// holder to the operations; what one call needs comes as its arguments.
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::screen {

using Palette = std::array<uint8_t, 768>;  // 256 entries of red, green, blue, 0..63

inline constexpr int16_t kFadeLevels = 64;      // a complete fade-in ends at this step
inline constexpr int16_t kFadedOut = -1;        // fade step after a complete fade-out
inline constexpr uint32_t kFadeWaitUs = 3000;   // the usual wait before each fade step
inline constexpr uint32_t kTickWaitTicks = 16;  // about 0.88 s

// Whether a screen waits kTickWaitTicks before it fades in, as the reader
// always does, or fades in at once (a preview put back at the screen).
enum class Settle : uint8_t { kWait, kAtOnce };

// The palette being faded and how far its fade has gone (a reader's fade-in
// runs a step a pass, across many waits), and the saved text palette,
// written once by capture_text_palette.
struct Fades {
  Palette fade_source{};
  Palette saved_text_palette{};
  int16_t fade_step = 0;  // 0..63 while fading, 64 after a fade-in, -1 after a fade-out
};

// Font choices.
inline constexpr uint8_t kFontNormal = 1, kFontCrunched = 2, kFontSmall = 3;

// The font choice (changed by the Options screen, set to Normal by the main
// sequence before its last mode sets) and the glyphs last read into the font
// buffer. Where the container keeps the two font files is the owner's to
// say: it sets them from its catalogue.
struct Fonts {
  uint8_t font_choice = kFontSmall;
  std::array<uint8_t, 4096> font_buffer{};  // 256 glyphs x 16 rows
  uint32_t normal_font_offset = 0;          // font choice 1
  uint32_t small_font_offset = 0;           // font choice 3
};

}  // namespace zeb4::screen
