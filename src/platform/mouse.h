// The INT 33h mouse driver in text mode: a 640x200 virtual screen of 8x8
// cells, the show/hide counter, the buttons and the motion counters in
// mickeys (8 per 8 pixels horizontally, 16 per 8 pixels vertically).
//
// Owned by the Machine. The host moves it (Machine::mouse_*); the program
// calls the driver services; the renderer asks for the pointer's cell.
//
// Facts and their sources: docs/hardware.md, "Mouse driver (INT 33h) in text mode".
#pragma once

#include <cstdint>
#include <optional>

namespace zeb4::platform {

class Mouse {
 public:
  static constexpr int kScreenWidth = 640;
  static constexpr int kScreenHeight = 200;
  static constexpr int kCellSize = 8;
  static constexpr int kTextColumns = 80;
  static constexpr int kMickeysPer8PixelsX = 8;
  static constexpr int kMickeysPer8PixelsY = 16;
  static constexpr uint16_t kInstalled = 0xffff;

  // 0000h: centres the pointer, hides it, clears buttons and counters.
  uint16_t reset();
  void show();  // 0001h
  void hide();  // 0002h
  uint16_t buttons() const { return buttons_; }
  // 0003h position: text mode reports whole cells, multiples of 8.
  int16_t x() const { return int16_t(x_ / kCellSize * kCellSize); }
  int16_t y() const { return int16_t(y_ / kCellSize * kCellSize); }
  // 000Bh: the counts since the last call, cleared by it.
  void take_motion(int16_t& dx, int16_t& dy);
  bool pointer_shown() const { return show_count_ == 0; }
  // The text cell under the pointer (row * 80 + column) while it is shown.
  std::optional<uint16_t> pointer_cell() const;

  // Host side.
  void move(int dx_mickeys, int dy_mickeys);
  void move_to(int x, int y);
  // The pointer to (x, y), the motion counters by the reader's own
  // movement, which goes on where the pointer stops at an edge.
  void move_to(int x, int y, int dx_mickeys, int dy_mickeys);
  void set_button(int button, bool down);

 private:
  void add_motion(int dx_mickeys, int dy_mickeys);

  int x_ = kScreenWidth / 2, y_ = kScreenHeight / 2;  // exact virtual-screen position
  // Mickeys not yet turned into a whole pixel of movement.
  int rest_x_ = 0, rest_y_ = 0;
  uint16_t motion_x_ = 0, motion_y_ = 0;  // 16-bit counters, wrapping like the driver's
  uint16_t buttons_ = 0;
  int show_count_ = -1;  // shown at 0; hidden after a reset
};

}  // namespace zeb4::platform
