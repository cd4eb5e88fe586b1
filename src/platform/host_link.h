// What a host gives the machine and takes from it: time, input, frames and
// sound. The machine calls these between two platform operations of the
// magazine's main flow, never from another thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace zeb4::platform {

class Machine;

class HostLink {
 public:
  virtual ~HostLink() = default;

  // Machine time at which the host next wants service() (a script command,
  // a frame to present, an input pump). The machine never sleeps past it.
  virtual Nanos next_service_time() = 0;

  // Called once machine time has reached next_service_time(). The host may
  // feed input (Machine::key_event, mouse_*), render and present frames, or
  // throw HostStop.
  virtual void service(Machine& machine) = 0;

  // Real time only: block until the host clock reaches `deadline` (machine
  // time) or input arrives, whichever is first. Virtual time never calls it.
  virtual void sleep_until(Nanos deadline) = 0;

  // Bytes the DSP has just played (8-bit unsigned mono) at `rate_hz`, in
  // order, with the machine time of the first one. A call with no bytes
  // says that the DSP stopped playing then (halt or reset): what follows is
  // a new stream, and a host that plays it may fade out before the stop.
  virtual void audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                         Nanos first_sample_time) = 0;

  // The DOS text a failure exit leaves on the screen (its message) also goes
  // to the terminal, since the window is gone when it matters.
  virtual void console_out(char c) = 0;
};

}  // namespace zeb4::platform
