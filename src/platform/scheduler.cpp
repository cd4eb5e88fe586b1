/*
 * Keeps machine time and runs timed work in due order: run_next() moves time to the earliest slot
 * and calls its handler, and run_until() repeats that up to a limit. In real mode, origin_ is the
 * host instant that stands for machine time 0.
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

Nanos Scheduler::next_due() const {
  Nanos next = kNever;
  for (Nanos t : due_)
    if (t < next) next = t;
  return next;
}

bool Scheduler::run_next(Nanos limit) {
  size_t earliest = due_.size();
  for (size_t i = 0; i < due_.size(); ++i)
    if (due_[i] <= limit && (earliest == due_.size() || due_[i] < due_[earliest])) earliest = i;
  if (earliest == due_.size()) return false;
  reach(due_[earliest]);
  // Cleared before the handler runs, so that the handler can schedule its own slot again.
  due_[earliest] = kNever;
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
  // A lag of 800 ms moves origin_ 300 ms later; now_ itself does not jump.
  if (lag > kMaxLag) origin_ += std::chrono::nanoseconds(lag - kMaxLag);
}

}  // namespace zeb4::platform
