// Machine time and the things that come due in it. Time is integer
// nanoseconds. In virtual mode it moves only by the cost of operations and by
// waits, which jump; in real mode it follows the host's steady clock, ahead
// of it by at most kMaxLead and behind it only until its next waits
// (operations still cost their time, so hardware waits counted in polls
// behave the same in both modes).
//
// Each source of timed work has one slot (at most one pending due time) and
// a handler set once by its owner. Slots due at the same time run in slot
// order, so a virtual run repeats exactly.
//
// Owned by the Machine; device models schedule their own slots.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace zeb4::platform {

enum class TimeMode;

class Scheduler {
 public:
  enum class Event : uint8_t { kTimeLimit, kTimerTick, kDsp, kTypematic, kHostService, kCount };
  using Clock = std::chrono::steady_clock;

  // Real mode: machine time may run this far ahead of the host clock through
  // operation costs and short waits before the process sleeps to let the
  // clock catch up. Sound reaches the host this far ahead at most.
  static constexpr Nanos kMaxLead = 20 * kNanosPerMilli;
  // Real mode: after a stall (a suspended host) the machine skips what it
  // has missed beyond this instead of catching up tick by tick.
  static constexpr Nanos kMaxLag = 500 * kNanosPerMilli;

  explicit Scheduler(TimeMode mode);

  bool is_real() const { return real_; }
  Nanos now() const { return now_; }

  void set_handler(Event e, std::function<void()> handler);
  void schedule(Event e, Nanos at) {
    Nanos& due = due_[index(e)];
    const bool was_next = due == next_;
    due = at;
    if (at < next_)
      next_ = at;
    else if (was_next && at != next_)
      find_next();
  }
  void cancel(Event e) { schedule(e, kNever); }
  Nanos due(Event e) const { return due_[index(e)]; }
  Nanos next_due() const { return next_; }

  // Runs the earliest slot due at or before `limit`: time moves to its due
  // time, the slot is cleared, then its handler runs. False if none is due.
  // With nothing due by `limit`, as when the program polls, one comparison.
  bool run_next(Nanos limit) { return next_ <= limit && run_earliest(); }
  // Runs everything due up to `t` in order, then moves time to `t`.
  void run_until(Nanos t);
  // Moves time forward to `t` without running anything (never backwards).
  void reach(Nanos t) {
    if (t > now_) now_ = t;
  }

  // Real mode: the host clock as machine time, and back.
  Nanos host_clock() const;
  Clock::time_point to_host_time(Nanos t) const;
  // Real mode: forget a lag behind the host clock beyond kMaxLag.
  void limit_lag();
  // Real mode: the host clock ran on for `held` while the machine stood
  // still on purpose; machine time takes none of it.
  void hold(Clock::duration held) { origin_ += held; }

 private:
  static constexpr size_t index(Event e) { return static_cast<size_t>(e); }
  void find_next();
  bool run_earliest();

  bool real_ = false;
  Nanos now_ = 0;
  Clock::time_point origin_{};
  std::array<Nanos, static_cast<size_t>(Event::kCount)> due_{};
  Nanos next_ = kNever;  // the earliest of due_
  std::array<std::function<void()>, static_cast<size_t>(Event::kCount)> handlers_{};
};

}  // namespace zeb4::platform
