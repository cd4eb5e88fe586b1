#include "host/common/sleep_end.h"

#include <algorithm>

namespace zeb4::host {

using platform::Nanos;
using Event = platform::Scheduler::Event;

Nanos sleep_end(const platform::Scheduler& due, Nanos deadline, const SleepFacts& facts) {
  const Nanos tick = due.due(Event::kTimerTick);
  const Nanos chunk = due.due(Event::kDsp);
  if (deadline != tick && deadline != chunk && deadline != due.due(Event::kHostService))
    return deadline;
  // Each thing due allows the sleep to end no later than some time; it ends
  // at the first of them.
  const Nanos firm =
      std::min({due.due(Event::kTypematic), due.due(Event::kTimeLimit), facts.service_due});
  const Nanos soft = std::min(tick, chunk);
  if (soft == platform::kNever) return std::max(deadline, firm);
  if (facts.still_wake_interval > 0) {
    const Nanos late = std::max(soft, facts.last_wake + facts.still_wake_interval);
    return std::max(deadline, std::min(firm, late));
  }
  const Nanos chunk_end = chunk == platform::kNever ? chunk : chunk + kLongestChunkDelay;
  return std::max(deadline, std::min({firm, tick, chunk_end}));
}

}  // namespace zeb4::host
