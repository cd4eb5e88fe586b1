#include "host/web/page_input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/common/key_table.h"
#include "host/web/web_host.h"
#include "platform/scan_codes.h"

// clang-format off
// The pointer's place on the picture as a fraction of its size (x in
// bits 15-29, y in bits 0-14, each 0..32767); -1 while there is no picture.
EM_JS(int, zeb4_page_point, (double x, double y), { return Module.page.pointOnPicture(x, y); });
EM_JS(double, zeb4_page_picture_height, (), { return Module.page.pictureHeight(); });
EM_JS(void, zeb4_page_toggle_fullscreen, (), { Module.page.toggleFullscreen(); });
EM_JS(void, zeb4_page_screenshot, (), { Module.page.screenshot(); });
// clang-format on

namespace zeb4::host::web {
namespace {

// The mouse driver's virtual screen in text mode, as in the window.
constexpr int kVirtualWidth = 640;
constexpr int kVirtualHeight = 200;
constexpr int kFractionBits = 15;
constexpr int kFractionOne = 1 << kFractionBits;
// Mickeys per virtual-screen pixel (8 per 8 pixels across, 16 down).
constexpr int kMickeysPerVirtualPixelX = 1;
constexpr int kMickeysPerVirtualPixelY = 2;
// A notch in each of the wheel's delta modes (pixels, lines, pages).
constexpr double kWheelPixelsPerNotch = 100.0;
constexpr double kWheelLinesPerNotch = 3.0;
// A touch that moves less than this (CSS pixels) and ends sooner is a tap.
constexpr double kTapSlop = 12.0;
constexpr double kTapLongestMs = 350.0;

const char* const kCanvas = "#zeb4-screen";

WebHost* host = nullptr;
bool swallow_enter_release = false;
double wheel_rest = 0;
double mickeys_rest_x = 0, mickeys_rest_y = 0;  // the reader's movement not yet whole
// Where the last mouse event was on the canvas (CSS pixels): the movement is
// taken from the positions, since not every source of events sets
// movementX (synthetic ones do not).
bool pointer_seen = false;
double last_x = 0, last_y = 0;

struct Touch {
  double start_x = 0, start_y = 0, last_y = 0;
  double started_ms = 0;
  int most_fingers = 0;
  double moved = 0;
  bool active = false;
  double rest_mickeys = 0;
} touch;

void send_key(KeyCode code, bool down, double at_ms) {
  PageEvent e{PageEvent::Kind::kKey, code, down};
  e.at_ms = at_ms;
  host->queue(e);
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  const std::string_view code = e->code;
  const bool enter = code == "Enter" || code == "NumpadEnter";
  if (down && ((enter && e->altKey) || code == "F11")) {
    if (!e->repeat) zeb4_page_toggle_fullscreen();
    swallow_enter_release = enter;
    return EM_TRUE;
  }
  if (!down && enter && swallow_enter_release) {
    swallow_enter_release = false;
    return EM_TRUE;
  }
  if (code == "F12") {
    if (down && !e->repeat) zeb4_page_screenshot();
    return EM_TRUE;
  }
  auto key = key_from_dom_code(code);
  if (!key) return EM_FALSE;
  // The machine repeats held keys itself, at the keyboard's own rate.
  if (!e->repeat) send_key(*key, down, e->timestamp);
  // The browser's own shortcuts (Ctrl+R, Ctrl+W) stay the browser's.
  return !(e->ctrlKey || e->metaKey);
}

// The pointer to where the reader points; the motion counters by how far
// the mouse moved (CSS pixels), so that an article scrolls for as long as
// the mouse moves, also where the pointer stops at the picture's edge.
void move_to(double x, double y, double moved_x = 0, double moved_y = 0) {
  int point = zeb4_page_point(x, y);
  if (point < 0) return;
  int vx = static_cast<int>(int64_t{point >> kFractionBits} * kVirtualWidth / kFractionOne);
  int vy = static_cast<int>(int64_t{point & (kFractionOne - 1)} * kVirtualHeight / kFractionOne);
  const double picture_height = std::max(zeb4_page_picture_height(), 1.0);
  const double picture_width = picture_height * 4 / 3;
  mickeys_rest_x += moved_x * kVirtualWidth / picture_width * kMickeysPerVirtualPixelX;
  mickeys_rest_y += moved_y * kVirtualHeight / picture_height * kMickeysPerVirtualPixelY;
  const double whole_x = std::trunc(mickeys_rest_x), whole_y = std::trunc(mickeys_rest_y);
  mickeys_rest_x -= whole_x;
  mickeys_rest_y -= whole_y;
  PageEvent e;
  e.kind = PageEvent::Kind::kMouseTo;
  e.x = std::clamp(vx, 0, kVirtualWidth - 1);
  e.y = std::clamp(vy, 0, kVirtualHeight - 1);
  e.dx = static_cast<int>(whole_x);
  e.dy = static_cast<int>(whole_y);
  host->queue(e);
}

void move_by_mickeys(int dy) {
  if (dy != 0) host->queue(PageEvent{PageEvent::Kind::kMouseBy, {}, false, 0, dy});
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
    pointer_seen = false;  // back on the canvas elsewhere: no jump
    return EM_FALSE;
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    const double x = double(e->targetX), y = double(e->targetY);
    if (pointer_seen) {
      move_to(x, y, x - last_x, y - last_y);
    } else {
      move_to(x, y);
    }
    pointer_seen = true;
    last_x = x;
    last_y = y;
    return EM_FALSE;
  }
  if (e->button != 0 && e->button != 2) return EM_FALSE;
  move_to(e->targetX, e->targetY);
  host->queue(PageEvent{PageEvent::Kind::kButton,
                        {},
                        type == EMSCRIPTEN_EVENT_MOUSEDOWN,
                        0,
                        0,
                        e->button == 0 ? 0 : 1});
  return EM_TRUE;
}

EM_BOOL on_wheel(int, const EmscriptenWheelEvent* e, void*) {
  double notches = e->deltaY;
  if (e->deltaMode == DOM_DELTA_PIXEL) notches /= kWheelPixelsPerNotch;
  if (e->deltaMode == DOM_DELTA_LINE) notches /= kWheelLinesPerNotch;
  wheel_rest += notches;
  double whole = std::trunc(wheel_rest);
  wheel_rest -= whole;
  // Towards the reader (positive delta) is Down, as in the window: the
  // same taps, through the same key feed.
  if (whole != 0) {
    PageEvent wheel;
    wheel.kind = PageEvent::Kind::kWheel;
    wheel.y = static_cast<int>(whole);
    host->queue(wheel);
  }
  return EM_TRUE;
}

void tap(uint8_t make) {
  const double now = emscripten_get_now();
  send_key(KeyCode{make, false}, true, now);
  send_key(KeyCode{make, false}, false, now);  // the key feed keeps it down long enough
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
  const double now = emscripten_get_now();
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
    if (!touch.active) {
      touch = Touch{};
      touch.active = true;
      touch.started_ms = now;
      touch.start_x = e->touches[0].targetX;
      touch.start_y = touch.last_y = e->touches[0].targetY;
    }
    touch.most_fingers = std::max(touch.most_fingers, e->numTouches);
    return EM_TRUE;
  }
  if (!touch.active) return EM_TRUE;
  if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
    const EmscriptenTouchPoint& p = e->touches[0];
    touch.moved =
        std::max(touch.moved, std::hypot(p.targetX - touch.start_x, p.targetY - touch.start_y));
    // A swipe scrolls: the text follows the finger, so a finger moving up
    // reads on, like the mouse moving down.
    double picture = std::max(zeb4_page_picture_height(), 1.0);
    touch.rest_mickeys +=
        (touch.last_y - p.targetY) * kVirtualHeight / picture * kMickeysPerVirtualPixelY;
    touch.last_y = p.targetY;
    double whole = std::trunc(touch.rest_mickeys);
    touch.rest_mickeys -= whole;
    move_by_mickeys(static_cast<int>(whole));
    return EM_TRUE;
  }
  // Touch end or cancel: the gesture is over once the last finger is up.
  int still_down = 0;
  for (int i = 0; i < e->numTouches; ++i) still_down += e->touches[i].isChanged ? 0 : 1;
  if (still_down > 0) return EM_TRUE;
  touch.active = false;
  if (type == EMSCRIPTEN_EVENT_TOUCHEND && touch.moved < kTapSlop &&
      now - touch.started_ms < kTapLongestMs) {
    tap(touch.most_fingers >= 2 ? platform::scan::kEsc : platform::scan::kEnter);
  }
  return EM_TRUE;
}

}  // namespace

void listen_to_page(WebHost& page_host) {
  host = &page_host;
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, EM_TRUE, on_key);
  emscripten_set_keyup_callback(window, nullptr, EM_TRUE, on_key);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, on_mouse);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, on_mouse);
  emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, on_mouse);
  emscripten_set_mouseleave_callback(kCanvas, nullptr, EM_TRUE, on_mouse);
  emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, on_wheel);
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, on_touch);
}

void stop_listening_to_page() {
  emscripten_html5_remove_all_event_listeners();
  host = nullptr;
}

}  // namespace zeb4::host::web
