#include "host/key_holds.h"

#include <algorithm>

namespace zeb4::host {

void KeyHolds::key(KeyCode code, bool down, platform::Nanos now, const Send& send) {
  auto held =
      std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.code == code; });
  if (down) {
    if (held != held_.end()) {
      // Pressed again before its late release: that release comes first.
      if (held->release_waiting) send(code, false);
      held_.erase(held);
    }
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
    held->release_waiting = true;
  }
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
}

platform::Nanos KeyHolds::next_release() const {
  platform::Nanos next = platform::kNever;
  for (const Held& h : held_) {
    if (h.release_waiting) next = std::min(next, h.pressed_at + kShortestHold);
  }
  return next;
}

}  // namespace zeb4::host
