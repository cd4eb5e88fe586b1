// Input status register 1 (3DAh), computed from the beam position at the
// machine's time, and the frame count the latches and blink phases follow.
//
// Facts and their sources: docs/hardware.md, "VGA in mode 3".
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace zeb4::platform {

inline constexpr uint16_t kPortInputStatus1 = 0x3da;
inline constexpr uint8_t kStatusNotDisplaying = 0x01;  // horizontal or vertical blanking
inline constexpr uint8_t kStatusVerticalRetrace = 0x08;

// One video mode's beam timing, in dots and lines.
struct BeamTiming {
  int64_t dot_clock_hz = 0;
  int dots_per_line = 0;
  int lines_per_frame = 0;
  int displayed_lines = 0;
  int horizontal_blank_dots = 0;  // at the end of every line
  int retrace_first_line = 0;
  int retrace_end_line = 0;  // first line after the retrace
};

// Mode 3: 28.322 MHz, 900 dots a line, 449 lines: 70.087 Hz.
inline constexpr BeamTiming kMode3Timing{28'322'000, 900, 449, 400, 162, 412, 414};
// Mode 101h: 25.175 MHz, 800 dots a line, 525 lines: 59.94 Hz.
inline constexpr BeamTiming kVbe101Timing{25'175'000, 800, 525, 480, 160, 490, 492};

struct BeamPosition {
  int64_t frame = 0;  // frames since the machine started
  int line = 0;
  int dot = 0;
};

// Dots since time 0, and the first time at which `dots` have passed.
int64_t dots_at(const BeamTiming& timing, Nanos t);
Nanos time_of_dot(const BeamTiming& timing, int64_t dots);

BeamPosition beam_at(const BeamTiming& timing, Nanos t);
uint8_t input_status(const BeamTiming& timing, Nanos t);
// The first time after `t` at which input_status() reads differently.
Nanos next_status_change(const BeamTiming& timing, Nanos t);

}  // namespace zeb4::platform
