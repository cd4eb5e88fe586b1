/*
 * Passes key events on to a sender, stretches presses that are too short, and feeds wheel notches
 * in as single taps. Early releases stay in held_ and wheel steps wait on wheel_due_, so the owner
 * must call release_due again at the time next_release gives, or keys stay down. Time comes in
 * from the caller; nothing here sleeps.
 */
#include "host/key_holds.h"

#include <algorithm>
#include <cstdlib>

#include "platform/keyboard.h"

namespace zeb4::host {

void KeyHolds::key(KeyCode code, bool down, platform::Nanos now, const Send& send) {
  // The tap's release goes out first, so that the key's own event finds the key up.
  if (wheel_tap_ && wheel_tap_->code == code) release_wheel_tap(now, send);
  auto held =
      std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.code == code; });
  if (down) {
    if (held != held_.end()) {
      // Pressed again before its late release: that release comes first.
      if (held->release_waiting) send(code, false);
      held_.erase(held);
    }
    // A repeated press starts the hold anew, with pressed_at set to now.
    held_.push_back(Held{code, now, false});
    send(code, true);
    return;
  }
  if (held == held_.end()) {
    send(code, false);
  } else if (now - held->pressed_at >= kShortestHold) {
    held_.erase(held);
    send(code, false);
  } else {
    // Pressed at 100 ms and released at 101, the key goes up at the first release_due from 140 ms
    // on.
    held->release_waiting = true;
  }
}

void KeyHolds::turn_wheel(int notches, platform::Nanos now, const Send& send, Watch watch) {
  // Kept for the later steps that release_due makes, not just for this call.
  watch_ = std::move(watch);
  wheel_queue_.insert(wheel_queue_.end(), size_t(std::abs(notches)),
                      notches > 0 ? kKeyDown : kKeyUp);
  step_wheel(now, send);
}

void KeyHolds::release_due(platform::Nanos now, const Send& send) {
  for (auto h = held_.begin(); h != held_.end();) {
    if (h->release_waiting && now - h->pressed_at >= kShortestHold) {
      KeyCode code = h->code;
      h = held_.erase(h);
      send(code, false);
    } else {
      ++h;
    }
  }
  if (now >= wheel_due_) step_wheel(now, send);
}

void KeyHolds::release_wheel_tap(platform::Nanos now, const Send& send) {
  send(wheel_tap_->code, false);
  wheel_tap_.reset();
  wheel_next_press_ = now + kWheelGap;
}

void KeyHolds::step_wheel(platform::Nanos now, const Send& send) {
  // Nothing is due unless a branch below sets a new time.
  wheel_due_ = platform::kNever;
  if (wheel_tap_) {
    WheelTap& tap = *wheel_tap_;
    const uint64_t reads = watch_.data_port_reads() - tap.reads_at_press;
    // Tests taken before it is updated below, so the first sight of the take also starts the quiet
    // time.
    if (reads != tap.reads_seen || (!tap.taken && !watch_.key_waiting())) tap.last_seen = now;
    tap.reads_seen = reads;
    // Stays true once set: a later key in the buffer does not undo the take.
    tap.taken = tap.taken || !watch_.key_waiting();
    const bool seen = reads >= kWheelReads || (tap.taken && now - tap.last_seen >= kWheelQuiet);
    if (!seen && now - tap.pressed_at < kWheelLongestWait) {
      wheel_due_ = now + kWheelPoll;
      return;
    }
    release_wheel_tap(now, send);
  }
  if (wheel_queue_.empty()) return;
  if (now < wheel_next_press_) {
    wheel_due_ = wheel_next_press_;
    return;
  }
  // A key the program has not read yet comes first.
  if (watch_.key_waiting()) {
    wheel_due_ = now + kWheelSlowPoll;
    return;
  }
  KeyCode code = wheel_queue_.front();
  wheel_queue_.pop_front();
  // A real key of the same name held down is let go: one key, one state.
  auto held =
      std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.code == code; });
  if (held != held_.end()) {
    held_.erase(held);
    send(code, false);
  }
  wheel_tap_ = WheelTap{code, now, watch_.data_port_reads(), 0, false, now};
  send(code, true);
  wheel_due_ = now + kWheelPoll;
}

platform::Nanos KeyHolds::next_release() const {
  platform::Nanos next = wheel_due_;
  for (const Held& h : held_) {
    if (h.release_waiting) next = std::min(next, h.pressed_at + kShortestHold);
  }
  return next;
}

KeyHolds::Send send_to(platform::Machine& machine) {
  return [&machine](KeyCode code, bool down) { machine.key_event(code.make, down, code.extended); };
}

// Both functions hold a reference to the machine, which must outlive the Watch and the KeyHolds
// that keeps it.
KeyHolds::Watch watch_of(platform::Machine& machine) {
  return {[&machine] { return machine.keyboard().buffered() > 0; },
          [&machine] { return machine.keyboard().data_port_reads(); }};
}

}  // namespace zeb4::host
