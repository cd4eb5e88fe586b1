// The VGA adapter: CRTC (3D4h/3D5h), DAC (3C7h-3C9h), input status (3DAh,
// from the beam position), attribute controller defaults, character
// generator, text memory at B800:0000 and VBE mode 101h's banked memory
// behind the A000:0000 window. The video BIOS services work on it.
//
// Owned by the Machine; only the machine's INT 10h services and port
// accesses change it.
//
// Facts and their sources: docs/hardware.md, "VGA in mode 3".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/frame.h"
#include "platform/types.h"

namespace zeb4::platform {

class IoBus;
class Machine;
struct Snapshot;
struct TextDisplay;

class Vga {
 public:
  explicit Vga(Machine& machine);
  ~Vga();
  void attach(IoBus& bus);

  // Video BIOS (INT 10h), called through the Machine's video_* operations.
  void set_mode(uint8_t mode);
  void set_cursor_shape(uint8_t start, uint8_t end);
  void set_cursor_position(uint8_t page, uint8_t row, uint8_t column);
  void write_teletype(uint8_t character);
  void load_user_font(const uint8_t* glyphs, uint16_t count, uint16_t first, uint8_t block,
                      uint8_t bytes_per_glyph);
  void load_rom_8x14(uint8_t block);
  uint16_t vbe_mode_info(uint16_t mode, uint8_t* info256);
  uint16_t vbe_set_mode(uint16_t mode);
  uint16_t vbe_set_window(uint8_t window, uint16_t position);

  // The picture as the screen shows it now, with the mouse pointer drawn over
  // the text cell `pointer_cell` when it is set.
  void render(Frame& out, std::optional<uint16_t> pointer_cell);
  // Changes whenever render() with this pointer may draw a different picture
  // from the one at the previous call; the form without a pointer assumes
  // the previous call's.
  uint64_t display_generation(std::optional<uint16_t> pointer_cell);
  uint64_t display_generation();
  // When the picture next changes by itself (cursor or text blink), as the
  // last display_generation() found it; kNever for a still picture.
  Nanos next_display_flip() const;
  void fill_snapshot(Snapshot& s) const;

  struct State;  // defined in vga_state.h, shared by the vga_*.cpp files

 private:
  uint8_t read_input_status();
  int64_t current_frame() const;
  TextDisplay text_display(std::optional<uint16_t> pointer_cell);

  Machine& machine_;
  std::unique_ptr<State> state_;
};

}  // namespace zeb4::platform
