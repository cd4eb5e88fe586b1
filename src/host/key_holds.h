// Keeps a tapped key down long enough to be seen. A key released sooner
// than kShortestHold after its press is released late, so that the make code
// stays at port 60h long enough for a program that polls the port (tools
// like xdotool tap keys in well under a millisecond).
#pragma once

#include <functional>
#include <vector>

#include "host/key_names.h"
#include "platform/types.h"

namespace zeb4::host {

class KeyHolds {
 public:
  using Send = std::function<void(KeyCode, bool down)>;
  static constexpr platform::Nanos kShortestHold = 40 * platform::kNanosPerMilli;

  void key(KeyCode code, bool down, platform::Nanos now, const Send& send);
  // Sends the late releases that have come due.
  void release_due(platform::Nanos now, const Send& send);
  // When the next late release is due (kNever when none is waiting).
  platform::Nanos next_release() const;

 private:
  struct Held {
    KeyCode code;
    platform::Nanos pressed_at = 0;
    bool release_waiting = false;
  };
  std::vector<Held> held_;
};

}  // namespace zeb4::host
