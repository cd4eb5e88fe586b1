// Turns the VGA's state into finished frames. Pure functions over a view of
// the adapter's state: the Vga device model fills the view, the renderer
// never touches machine state.
//
// Facts and their sources: docs/hardware.md, "VGA in mode 3".
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/frame.h"
#include "platform/vector_level.h"

namespace zeb4::platform {

inline constexpr int kTextFrameWidth = 720;   // 80 cells of 9 dots
inline constexpr int kTextFrameHeight = 400;  // 25 rows of 16 scan lines
inline constexpr int kVbeFrameWidth = 640;
inline constexpr int kVbeFrameHeight = 480;

inline constexpr uint8_t kModeControlLineGraphics = 0x04;  // attribute controller 10h
inline constexpr uint8_t kModeControlBlink = 0x08;
inline constexpr int kBlinkFrames = 16;       // blinking foregrounds flip every 16 frames
inline constexpr int kCursorBlinkFrames = 8;  // the hardware cursor every 8

// Everything that decides what one text-mode frame looks like.
struct TextDisplay {
  const uint8_t* text_memory = nullptr;          // 32 KB at B800:0000, (char, attr) cells
  const uint8_t* character_generator = nullptr;  // plane 2: 256 glyphs x 32 bytes
  const uint8_t* dac = nullptr;                  // 768 six-bit values, red first
  std::array<uint8_t, 16> attribute_palette{};   // attribute controller 00h-0Fh
  uint8_t mode_control = 0x0c;                   // 10h: bit 2 line graphics, bit 3 blink
  uint16_t start_address = 0;                    // latched at the frame start, in cells
  uint8_t preset_row_scan = 0;                   // latched at the frame start, 0..31
  uint16_t line_compare = 0x3ff;                 // first scan line of the lower window
  uint8_t max_scan_line = 15;                    // cell height - 1
  uint8_t offset = 0x28;                         // CRTC 13h: words per row (80 cells)
  bool blink_visible = true;                     // blinking foregrounds shown this frame
  // Hardware cursor: drawn when visible and in its blink-on phase.
  bool cursor_on = false;
  uint16_t cursor_address = 0;  // cell address
  uint8_t cursor_start = 0x0d, cursor_end = 0x0e;
  // INT 33h text pointer: the cell it covers, with the driver's masks.
  std::optional<uint16_t> pointer_cell;  // cell index row * 80 + column on screen
  uint16_t pointer_screen_mask = 0x77ff;
  uint16_t pointer_cursor_mask = 0x7700;
};

struct VbeDisplay {
  const uint8_t* video_memory = nullptr;  // at least 640 * 480 bytes, 640 a row
  const uint8_t* dac = nullptr;           // 768 six-bit values
};

// DAC value (0..63) to 8 bits: v << 2 | v >> 4.
constexpr uint8_t dac_to_8bit(uint8_t v) {
  return uint8_t(v << 2 | v >> 4);
}

// At vector_level(); every level draws the scalar level's bytes.
void render_text(const TextDisplay& display, Frame& out);
void render_vbe(const VbeDisplay& display, Frame& out);
// At the best level up to `level` that the processor runs, for tests and
// benchmarks.
void render_text(const TextDisplay& display, Frame& out, VectorLevel level);
void render_vbe(const VbeDisplay& display, Frame& out, VectorLevel level);
// The level whose loops the renderer runs by default.
VectorLevel render_level();

// The adapter's ROM fonts in code page 437: 256 glyphs of 16 and 14 rows.
const std::array<uint8_t, 256 * 16>& rom_font_8x16();
const std::array<uint8_t, 256 * 14>& rom_font_8x14();

}  // namespace zeb4::platform
