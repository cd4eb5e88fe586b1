#include "host/common/key_feed.h"

#include <algorithm>
#include <cstdlib>

#include "platform/keyboard.h"

namespace zeb4::host {

void KeyFeed::key(KeyCode code, bool down, platform::Nanos at, platform::Nanos now) {
  const size_t k = index(code);
  if (queue_.size() >= kMostQueued) {
    // A press is dropped with its release; a release of a key that is down
    // always gets in, or the key would stay down.
    if (down) {
      dropped_[k] = true;
      return;
    }
    if (dropped_[k]) {
      dropped_[k] = false;
      return;
    }
  }
  queue_.push_back(Event{code, down, false, at});
  run_due(now);
}

void KeyFeed::turn_wheel(int notches, platform::Nanos now) {
  const KeyCode code = notches > 0 ? kKeyDown : kKeyUp;
  for (int i = std::abs(notches); i > 0 && queue_.size() < kMostQueued; --i) {
    queue_.push_back(Event{code, true, true, now});
  }
  run_due(now);
}

void KeyFeed::watch_down(platform::Nanos now) {
  Down& d = *down_;
  const uint64_t reads = keyboard_.data_port_reads() - d.reads_at_press;
  if (reads != d.reads_seen) d.quiet_since = now;
  d.reads_seen = reads;
  if (!d.taken && !keyboard_.key_waiting()) {
    d.taken = true;
    d.quiet_since = now;
  }
  const bool quiet = d.taken && now - d.quiet_since >= kQuiet;
  const bool read_enough = d.press.wheel ? reads >= kWheelReads : d.taken && reads > 0;
  d.seen = read_enough || quiet || now - d.sent_at >= kLongestUnseen;
}

void KeyFeed::release_down(platform::Nanos now) {
  if (down_->press.wheel) {
    keyboard_.send(down_->press.code, false);
    held_[index(down_->press.code)] = false;
    next_press_ = now + kWheelGap;
  }
  down_.reset();
}

bool KeyFeed::send_front(platform::Nanos now) {
  const Event e = queue_.front();
  const size_t k = index(e.code);
  if (e.down) {
    const bool listening =
        keyboard_.last_asked() >= 0 && now - keyboard_.last_asked() <= kListening;
    if (down_ || now < next_press_ || keyboard_.key_waiting() || !listening) return false;
    // One key, one state: a wheel tap lets go of the reader's key of the
    // same name first.
    if (e.wheel && held_[k]) keyboard_.send(e.code, false);
    keyboard_.send(e.code, true);
    held_[k] = true;
    sent_at_[k] = now;
    pressed_at_[k] = e.at;
    // A key that puts nothing into the BIOS buffer (a shift) holds nothing back.
    if (e.wheel || platform::Keyboard::key_code(e.code.make, e.code.extended)) {
      down_ = Down{e, now, keyboard_.data_port_reads(), false, now, 0, false};
    }
  } else if (held_[k]) {
    if (down_ && !down_->press.wheel && index(down_->press.code) == k) return false;
    const platform::Nanos hold = e.at - pressed_at_[k];
    if (now < sent_at_[k] + hold) return false;
    keyboard_.send(e.code, false);
    held_[k] = false;
  }
  // A release of a key that is not down (a wheel tap took it over) goes nowhere.
  queue_.pop_front();
  return true;
}

void KeyFeed::run_due(platform::Nanos now) {
  for (;;) {
    if (down_) {
      watch_down(now);
      if (down_->seen) release_down(now);
    }
    if (queue_.empty() || !send_front(now)) break;
  }
  if (down_) {
    due_ = now + kPoll;
  } else if (queue_.empty()) {
    due_ = platform::kNever;
  } else if (const Event& e = queue_.front(); !e.down && held_[index(e.code)]) {
    const size_t k = index(e.code);
    due_ = sent_at_[k] + e.at - pressed_at_[k];
  } else {
    due_ = std::max(now + kPoll, next_press_);
  }
}

KeyFeed::Keyboard keyboard_of(platform::Machine& machine) {
  return {
      [&machine](KeyCode code, bool down) { machine.key_event(code.make, down, code.extended); },
      [&machine] { return machine.keyboard().buffered() > 0; },
      [&machine] { return machine.keyboard().data_port_reads(); },
      [&machine] { return machine.keyboard().last_asked(); }};
}

}  // namespace zeb4::host
