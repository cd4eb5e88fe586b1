// The reader's keys and the wheel's notches on their way to the emulated
// keyboard: one queue for every host (the window, the page, the headless
// script), so that no key is lost or reordered however fast they come.
//
// The magazine's menus act on the last byte at port 60h when they take a key
// from the BIOS buffer; two keys handed over at once would leave the second
// one's byte there for the first one's action. So the feed hands over one
// key at a time, in order:
// - a press goes to the keyboard while the program is listening (it has read
//   port 60h or called INT 16h within kListening) and the BIOS buffer is
//   empty, so keys typed during a screen change wait for the next screen;
// - it stays down as long as the reader held it, and at least until the
//   program has seen it (taken its code from the buffer and read port 60h,
//   or taken it and left the port alone for kQuiet), however short the
//   press was (tools tap keys in well under a millisecond); a key held
//   longer repeats on the keyboard's own typematic, as on a real one;
// - a key the program never takes is let go after kLongestUnseen, before the
//   typematic delay would start repeating it;
// - then the next event in the queue.
//
// A notch of the wheel is a tap of Down (toward the user) or Up (away) in
// the same queue, held until the program has read the make code at port 60h
// kWheelReads times, or taken it and then read the port no more for kQuiet;
// kWheelGap passes before the next. A menu, which takes the key and reads
// the port once, sees a notch as one Up or Down; an article, which reads the
// port once a pass and scrolls a scan line each time it finds the make code,
// scrolls 16 scan lines, one text row, a notch, whatever its passes take.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>

#include "host/common/key_names.h"
#include "platform/machine.h"
#include "platform/types.h"

namespace zeb4::host {

class KeyFeed {
 public:
  // What the feed does to and sees of the emulated keyboard.
  struct Keyboard {
    std::function<void(KeyCode, bool down)> send;
    std::function<bool()> key_waiting;            // a key unread in the BIOS buffer
    std::function<uint64_t()> data_port_reads;    // reads of port 60h so far
    std::function<platform::Nanos()> last_asked;  // the program's last ask for a key
  };

  static constexpr platform::Nanos kListening = 20 * platform::kNanosPerMilli;
  static constexpr platform::Nanos kQuiet = 50 * platform::kNanosPerMilli;
  // Below the keyboard's 500 ms typematic delay.
  static constexpr platform::Nanos kLongestUnseen = 400 * platform::kNanosPerMilli;
  static constexpr uint64_t kWheelReads = 16;  // an article's scan lines a notch
  static constexpr platform::Nanos kWheelGap = 5 * platform::kNanosPerMilli;
  // How often the keyboard is looked at while a key waits or is down: well
  // within an article's pass (browser::kScrollPassWaitUs, 3 ms), so that a tap's 16th read is seen
  // before its 17th.
  static constexpr platform::Nanos kPoll = 1 * platform::kNanosPerMilli;
  // Events beyond this many wait nowhere: the reader has typed far ahead of
  // a program that does not listen.
  static constexpr size_t kMostQueued = 256;

  KeyFeed() = default;
  explicit KeyFeed(Keyboard keyboard) : keyboard_(std::move(keyboard)) {}
  void connect(Keyboard keyboard) { keyboard_ = std::move(keyboard); }

  // A key of the reader's went down or up at `at`, on any clock that keeps
  // the real intervals between a key's events (a host's event time stamps);
  // `now` is machine time. Hands over at once what may go.
  void key(KeyCode code, bool down, platform::Nanos at, platform::Nanos now);
  // Queues the taps of `notches` (positive: turned toward the user, Down).
  void turn_wheel(int notches, platform::Nanos now);
  // Hands over whatever has come due by machine time `now`.
  void run_due(platform::Nanos now);
  // When run_due() next has something to do (kNever when nothing waits).
  platform::Nanos next_due() const { return due_; }

 private:
  struct Event {
    KeyCode code;
    bool down = false;
    bool wheel = false;      // a notch's tap: its release is the feed's own
    platform::Nanos at = 0;  // the reader's time of it (keys)
  };
  // The press handed over last, until it is seen and (for keys) released.
  struct Down {
    Event press;
    platform::Nanos sent_at = 0;
    uint64_t reads_at_press = 0;
    bool taken = false;
    platform::Nanos quiet_since = 0;  // the take or the last read
    uint64_t reads_seen = 0;
    bool seen = false;
  };
  static size_t index(KeyCode code) { return size_t{code.extended} << 7 | (code.make & 0x7f); }
  // Updates what the program has done with the press that is down.
  void watch_down(platform::Nanos now);
  // Sends the front event if it may go now; false if it must wait.
  bool send_front(platform::Nanos now);
  void release_down(platform::Nanos now);

  Keyboard keyboard_;
  std::deque<Event> queue_;
  std::optional<Down> down_;
  // Keys whose press was handed over and whose release was not yet.
  std::array<bool, 256> held_{};
  std::array<platform::Nanos, 256> pressed_at_{};  // the reader's time of it
  std::array<platform::Nanos, 256> sent_at_{};     // machine time of its hand-over
  std::array<bool, 256> dropped_{};                // a press the full queue lost
  platform::Nanos next_press_ = 0;                 // after a wheel tap's gap
  platform::Nanos due_ = platform::kNever;
};

// The machine's keyboard as the hosts give it to the feed.
KeyFeed::Keyboard keyboard_of(platform::Machine& machine);

}  // namespace zeb4::host
