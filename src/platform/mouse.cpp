/*
 * Keeps the pointer's exact pixel position, clamped to the virtual screen, apart from the mickey
 * counters, which wrap at 16 bits instead. Host movement updates both; the program drains the
 * counters with take_motion(). A show counter decides whether pointer_cell() reports a cell, and
 * reset() puts all this state back to its start.
 */
#include "platform/mouse.h"

#include <algorithm>

namespace zeb4::platform {

uint16_t Mouse::reset() {
  x_ = kScreenWidth / 2;
  y_ = kScreenHeight / 2;
  rest_x_ = rest_y_ = 0;
  motion_x_ = motion_y_ = 0;
  buttons_ = 0;
  show_count_ = -1;
  return kInstalled;
}

void Mouse::show() {
  if (show_count_ < 0) ++show_count_;  // the counter never goes above 0
}

// Hides nest: after two from the shown state the counter is -2, and two shows are needed.
void Mouse::hide() {
  --show_count_;
}

void Mouse::take_motion(int16_t& dx, int16_t& dy) {
  dx = int16_t(motion_x_);
  dy = int16_t(motion_y_);
  motion_x_ = motion_y_ = 0;
}

std::optional<uint16_t> Mouse::pointer_cell() const {
  if (!pointer_shown()) return std::nullopt;
  // At the reset position (320, 100) this is 12 * 80 + 40 = 1000.
  return uint16_t(y_ / kCellSize * kTextColumns + x_ / kCellSize);
}

void Mouse::add_motion(int dx_mickeys, int dy_mickeys) {
  motion_x_ = uint16_t(motion_x_ + dx_mickeys);
  motion_y_ = uint16_t(motion_y_ + dy_mickeys);
}

void Mouse::move(int dx_mickeys, int dy_mickeys) {
  add_motion(dx_mickeys, dy_mickeys);
  // Pixels = mickeys * 8 / ratio, keeping the remainder for the next move.
  const int sx = rest_x_ + dx_mickeys * kCellSize;
  // Three mickeys give 24: one pixel, with 8 left over. One more mickey makes 16, the next pixel.
  const int sy = rest_y_ + dy_mickeys * kCellSize;
  rest_x_ = sx % kMickeysPer8PixelsX;
  rest_y_ = sy % kMickeysPer8PixelsY;
  x_ = std::clamp(x_ + sx / kMickeysPer8PixelsX, 0, kScreenWidth - 1);
  y_ = std::clamp(y_ + sy / kMickeysPer8PixelsY, 0, kScreenHeight - 1);
}

void Mouse::move_to(int x, int y) {
  x = std::clamp(x, 0, kScreenWidth - 1);
  y = std::clamp(y, 0, kScreenHeight - 1);
  // Must run before x_ and y_ are overwritten, as it needs the old position. Ten pixels down count
  // as 20 mickeys.
  add_motion((x - x_) * kMickeysPer8PixelsX / kCellSize,
             (y - y_) * kMickeysPer8PixelsY / kCellSize);
  x_ = x;
  y_ = y;
  rest_x_ = rest_y_ = 0;
}

void Mouse::move_to(int x, int y, int dx_mickeys, int dy_mickeys) {
  add_motion(dx_mickeys, dy_mickeys);
  x_ = std::clamp(x, 0, kScreenWidth - 1);
  y_ = std::clamp(y, 0, kScreenHeight - 1);
  rest_x_ = rest_y_ = 0;
}

void Mouse::set_button(int button, bool down) {
  // Buttons other than 0 and 1 are ignored.
  if (button < 0 || button > 1) return;
  const auto bit = uint16_t(1u << button);
  buttons_ = down ? uint16_t(buttons_ | bit) : uint16_t(buttons_ & ~bit);
}

}  // namespace zeb4::platform
