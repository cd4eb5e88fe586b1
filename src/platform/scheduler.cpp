/*
 * Steps machine time from one due slot to the next and runs their handlers. In real mode, origin_
 * ties that time to the host's steady clock, and shifting it absorbs long stalls.
 */
#include "platform/scheduler.h"

#include <utility>

#include "platform/machine.h"

namespace zeb4::platform {

Scheduler::Scheduler(TimeMode mode) : real_(mode == TimeMode::kReal), origin_(Clock::now()) {
  due_.fill(kNever);
}

void Scheduler::set_handler(Event e, std::function<void()> handler) {
  handlers_[index(e)] = std::move(handler);
}

void Scheduler::find_next() {
  next_ = kNever;
  for (Nanos t : due_)
    if (t < next_) next_ = t;
}

// The first slot in slot order that is due at next_.
bool Scheduler::run_earliest() {
  size_t earliest = 0;
  while (due_[earliest] != next_) ++earliest;
  reach(next_);
  // Cleared before the handler runs, so that a handler can schedule its own slot again.
  due_[earliest] = kNever;
  find_next();
  if (handlers_[earliest]) handlers_[earliest]();
  return true;
}

void Scheduler::run_until(Nanos t) {
  while (run_next(t)) {
  }
  reach(t);
}

Nanos Scheduler::host_clock() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin_).count();
}

Scheduler::Clock::time_point Scheduler::to_host_time(Nanos t) const {
  return origin_ + std::chrono::nanoseconds(t);
}

void Scheduler::limit_lag() {
  const Nanos lag = host_clock() - now_;
  // A lag of 700 ms moves the origin 200 ms later, leaving 500 ms.
  if (lag > kMaxLag) origin_ += std::chrono::nanoseconds(lag - kMaxLag);
}

}  // namespace zeb4::platform
