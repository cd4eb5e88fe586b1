#include "platform/vga_input_status.h"

namespace zeb4::platform {
namespace {

uint8_t status_at(const BeamTiming& timing, int line, int dot) {
  uint8_t status = 0;
  if (line >= timing.displayed_lines || dot >= timing.dots_per_line - timing.horizontal_blank_dots)
    status |= kStatusNotDisplaying;
  if (line >= timing.retrace_first_line && line < timing.retrace_end_line)
    status |= kStatusVerticalRetrace;
  return status;
}

}  // namespace

int64_t dots_at(const BeamTiming& timing, Nanos t) {
  // Split into whole seconds so that the product cannot overflow.
  return t / kNanosPerSecond * timing.dot_clock_hz +
         t % kNanosPerSecond * timing.dot_clock_hz / kNanosPerSecond;
}

Nanos time_of_dot(const BeamTiming& timing, int64_t dots) {
  const int64_t seconds = dots / timing.dot_clock_hz;
  const int64_t rest = dots % timing.dot_clock_hz;
  return seconds * kNanosPerSecond +
         (rest * kNanosPerSecond + timing.dot_clock_hz - 1) / timing.dot_clock_hz;
}

BeamPosition beam_at(const BeamTiming& timing, Nanos t) {
  const int64_t dots = dots_at(timing, t);
  const int64_t per_frame = int64_t{timing.dots_per_line} * timing.lines_per_frame;
  const auto in_frame = int(dots % per_frame);
  return {dots / per_frame, in_frame / timing.dots_per_line, in_frame % timing.dots_per_line};
}

uint8_t input_status(const BeamTiming& timing, Nanos t) {
  const BeamPosition p = beam_at(timing, t);
  return status_at(timing, p.line, p.dot);
}

Nanos next_status_change(const BeamTiming& timing, Nanos t) {
  // The status only changes where a line starts or its blanking begins; walk
  // those boundaries (at most one frame's worth) until the bits differ.
  const int blank_dot = timing.dots_per_line - timing.horizontal_blank_dots;
  const int64_t now_dots = dots_at(timing, t);
  const int64_t line_start = now_dots - now_dots % timing.dots_per_line;
  const BeamPosition p = beam_at(timing, t);
  const uint8_t current = status_at(timing, p.line, p.dot);
  int line = p.line;
  int64_t base = line_start;
  bool at_blank = p.dot >= blank_dot;  // the next boundary is the next line's start
  for (int step = 0; step <= 2 * timing.lines_per_frame; ++step) {
    int64_t boundary = 0;
    int dot = 0;
    if (!at_blank) {
      boundary = base + blank_dot;
      dot = blank_dot;
    } else {
      base += timing.dots_per_line;
      line = (line + 1) % timing.lines_per_frame;
      boundary = base;
      dot = 0;
    }
    at_blank = !at_blank;
    if (status_at(timing, line, dot) != current) return time_of_dot(timing, boundary);
  }
  return kNever;  // unreachable: every frame has a retrace
}

}  // namespace zeb4::platform
