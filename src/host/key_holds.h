// Keeps a tapped key down long enough to be seen. A key released sooner
// than kShortestHold after its press is released late, so that the make code
// stays at port 60h long enough for a program that polls the port (tools
// like xdotool tap keys in well under a millisecond).
//
// The mouse wheel's notches become taps of Down (toward the user) and Up
// (away), one at a time from a queue, so that no notch is lost however fast
// the wheel turns. A tap is pressed only while the BIOS buffer is empty, so
// it is the next key the program reads; it stays down until the program has
// taken it from the buffer and kWheelHold more, then kWheelGap passes before
// the next one. A menu thus sees each notch as one Up or Down; an article,
// which scrolls a scan line for every pass that finds the make code at port
// 60h, scrolls one text row for each notch, in either direction alike.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "host/key_names.h"
#include "platform/machine.h"
#include "platform/types.h"

namespace zeb4::host {

class KeyHolds {
 public:
  using Send = std::function<void(KeyCode, bool down)>;
  // Whether a key still waits in the BIOS buffer, unread by the program.
  using KeyWaiting = std::function<bool()>;

  static constexpr platform::Nanos kShortestHold = 40 * platform::kNanosPerMilli;
  // An article reads port 60h at the end of each pass, 3.01 ms apart, and
  // takes the buffered key at the start of the next, so the make code has
  // been read once when the take is seen. Of the next 16 passes one crosses
  // a character row, which costs 0.5 to 2.1 ms more: the 15th read after the
  // take comes by 47.3 ms, the 16th at 48.7 ms at the earliest. Released in
  // between (the take is seen up to kWheelPoll late), an article scrolls 16
  // scan lines, one text row, for each notch.
  static constexpr platform::Nanos kWheelHold = 47'800 * platform::kNanosPerMicro;
  static constexpr platform::Nanos kWheelGap = 5 * platform::kNanosPerMilli;
  // How often the BIOS buffer is looked at while a tap waits: finely for
  // the longest pass of an article (6.8 ms while it fades in) after the
  // press, since a menu or an article takes it by then, and then coarsely.
  static constexpr platform::Nanos kWheelPoll = 250 * platform::kNanosPerMicro;
  static constexpr platform::Nanos kWheelQuickTake = 8 * platform::kNanosPerMilli;
  static constexpr platform::Nanos kWheelSlowPoll = 10 * platform::kNanosPerMilli;
  // A tap that the program does not take (a screen change is running) is
  // released after this, before the keyboard's typematic delay (500 ms)
  // would start repeating it; its key stays in the buffer for later.
  static constexpr platform::Nanos kWheelLongestWait = 400 * platform::kNanosPerMilli;

  void key(KeyCode code, bool down, platform::Nanos now, const Send& send);
  // Queues the taps of `notches` (positive: turned toward the user, Down).
  void turn_wheel(int notches, platform::Nanos now, const Send& send, KeyWaiting key_waiting);
  // Sends the late releases and the wheel's presses and releases that have
  // come due.
  void release_due(platform::Nanos now, const Send& send);
  // When the next late release or wheel step is due (kNever when none is).
  platform::Nanos next_release() const;

 private:
  struct Held {
    KeyCode code;
    platform::Nanos pressed_at = 0;
    bool release_waiting = false;
  };
  struct WheelTap {
    KeyCode code;
    platform::Nanos pressed_at = 0;
    platform::Nanos taken_at = platform::kNever;
  };
  void step_wheel(platform::Nanos now, const Send& send);
  void release_wheel_tap(platform::Nanos now, const Send& send);

  std::vector<Held> held_;
  std::deque<KeyCode> wheel_queue_;
  std::optional<WheelTap> wheel_tap_;  // the tap that is down
  KeyWaiting key_waiting_;
  platform::Nanos wheel_next_press_ = 0;
  platform::Nanos wheel_due_ = platform::kNever;
};

// The machine's keyboard, as the hosts give it to KeyHolds.
KeyHolds::Send send_to(platform::Machine& machine);
KeyHolds::KeyWaiting key_waiting_in(platform::Machine& machine);

}  // namespace zeb4::host
