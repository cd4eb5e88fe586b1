// Keeps a tapped key down long enough to be seen. A key released sooner
// than kShortestHold after its press is released late, so that the make code
// stays at port 60h long enough for a program that polls the port (tools
// like xdotool tap keys in well under a millisecond).
//
// The mouse wheel's notches become taps of Down (toward the user) and Up
// (away), one at a time from a queue, so that no notch is lost however fast
// the wheel turns. A tap is pressed only while the BIOS buffer is empty, so
// it is the next key the program reads, and stays down until the program has
// seen it: until it has read the make code at port 60h kWheelReads times, or
// has taken the key from the buffer and then read the port no more for
// kWheelQuiet. Then kWheelGap passes before the next tap. A menu, which takes
// the key and reads the port once, sees each notch as one Up or Down; an
// article, which reads the port once a pass and scrolls a scan line each
// time it finds the make code, scrolls 16 scan lines, one text row, a notch,
// in either direction alike and however long its passes take.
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
  // What the wheel's taps watch of the keyboard.
  struct Watch {
    std::function<bool()> key_waiting;          // a key unread in the BIOS buffer
    std::function<uint64_t()> data_port_reads;  // reads of port 60h so far
  };

  static constexpr platform::Nanos kShortestHold = 40 * platform::kNanosPerMilli;
  static constexpr uint64_t kWheelReads = 16;  // an article's scan lines a notch
  static constexpr platform::Nanos kWheelQuiet = 50 * platform::kNanosPerMilli;
  static constexpr platform::Nanos kWheelGap = 5 * platform::kNanosPerMilli;
  // How often the keyboard is looked at while a tap is down: well within an
  // article's pass (3 ms), so that the 16th read is seen before the 17th.
  static constexpr platform::Nanos kWheelPoll = 1 * platform::kNanosPerMilli;
  // ... and while a tap waits for a key before it to be read.
  static constexpr platform::Nanos kWheelSlowPoll = 10 * platform::kNanosPerMilli;
  // A tap that the program does not take (a screen change is running) is
  // released after this, before the keyboard's typematic delay (500 ms)
  // would start repeating it; its key stays in the buffer for later.
  static constexpr platform::Nanos kWheelLongestWait = 400 * platform::kNanosPerMilli;

  void key(KeyCode code, bool down, platform::Nanos now, const Send& send);
  // Queues the taps of `notches` (positive: turned toward the user, Down).
  void turn_wheel(int notches, platform::Nanos now, const Send& send, Watch watch);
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
    uint64_t reads_at_press = 0;
    uint64_t reads_seen = 0;
    bool taken = false;
    platform::Nanos last_seen = 0;  // when the take or the last read was seen
  };
  void step_wheel(platform::Nanos now, const Send& send);
  void release_wheel_tap(platform::Nanos now, const Send& send);

  std::vector<Held> held_;
  std::deque<KeyCode> wheel_queue_;
  std::optional<WheelTap> wheel_tap_;  // the tap that is down
  Watch watch_;
  platform::Nanos wheel_next_press_ = 0;
  platform::Nanos wheel_due_ = platform::kNever;
};

// The machine's keyboard, as the hosts give it to KeyHolds.
KeyHolds::Send send_to(platform::Machine& machine);
KeyHolds::Watch watch_of(platform::Machine& machine);

}  // namespace zeb4::host
