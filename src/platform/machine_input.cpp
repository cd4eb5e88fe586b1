// The mouse driver's services (INT 33h) and the host's input into the machine.
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace zeb4::platform {

uint16_t Machine::mouse_reset() {
  operation(kServiceCost);
  return mouse_->reset();
}

void Machine::mouse_show() {
  operation(kServiceCost);
  mouse_->show();
}

void Machine::mouse_hide() {
  operation(kServiceCost);
  mouse_->hide();
}

// The position comes back rounded down to whole 8-pixel cells: an exact x of 325 reads as 320.
MouseState Machine::mouse_state() {
  operation(kServiceCost);
  return MouseState{mouse_->buttons(), mouse_->x(), mouse_->y()};
}

// Reading empties the driver's counters, so a caller that drops the result loses that movement.
MouseMotion Machine::mouse_motion() {
  operation(kServiceCost);
  MouseMotion m;
  mouse_->take_motion(m.dx, m.dy);
  return m;
}

// Host input, from here to the end of the file, charges no kServiceCost.
void Machine::key_event(uint8_t make_code, bool pressed, bool extended) {
  keyboard_->key_event(make_code, pressed, extended);
}

void Machine::mouse_move(int dx_mickeys, int dy_mickeys) {
  mouse_->move(dx_mickeys, dy_mickeys);
}
// Mickeys are derived from the distance the pointer really moves, so pushing against an edge adds
// none; the overload below takes them separately.
void Machine::mouse_move_to(int x, int y) {
  mouse_->move_to(x, y);
}
void Machine::mouse_move_to(int x, int y, int dx_mickeys, int dy_mickeys) {
  mouse_->move_to(x, y, dx_mickeys, dy_mickeys);
}
void Machine::mouse_button(int button, bool down) {
  mouse_->set_button(button, down);
}

}  // namespace zeb4::platform
