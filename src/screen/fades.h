// Palette fades and timed waits. Owns the fade record: the wait length and
// fade step that callers set before each wait or fade, the fade source
// palette, the saved text palette (written once by capture_text_palette) and
// the palette file handle that fade_in_from_file reads and closes.
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::control {
struct Magazine;
}

namespace zeb4::screen {

using Palette = std::array<uint8_t, 768>;  // 256 entries of red, green, blue, 0..63

inline constexpr int16_t kFadeLevels = 64;      // a complete fade-in ends at this step
inline constexpr int16_t kFadedOut = -1;        // fade step after a complete fade-out
inline constexpr uint32_t kFadeWaitUs = 3000;   // the usual wait before each fade step
inline constexpr uint32_t kTickWaitTicks = 16;  // about 0.88 s

struct Fades {
  uint32_t wait_length = 0;  // microseconds of the next wait
  Palette fade_source{};
  Palette saved_text_palette{};
  int16_t fade_step = 0;  // 0..63 while fading, 64 after a fade-in, -1 after a fade-out
  uint16_t palette_file_handle = 0;
};

void capture_text_palette(control::Magazine& m);
void black_palette(control::Magazine& m);
void microsecond_wait(control::Magazine& m);
void tick_wait(control::Magazine& m);
void retrace_wait(control::Magazine& m);
void fade_in_step(control::Magazine& m);
void fade_out_step(control::Magazine& m);
void fade_out(control::Magazine& m);
void fade_in_from_file(control::Magazine& m);

// A text screen's fade-in as the menus and the Options screen run it: the
// saved text palette brightened over 64 levels of 3000 + 3000 microseconds.
void fade_in_text_screen(control::Magazine& m);

}  // namespace zeb4::screen
