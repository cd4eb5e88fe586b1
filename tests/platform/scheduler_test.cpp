// The scheduler's slots: the earliest due time it keeps follows every
// schedule, cancel and run, and slots due together run in slot order.
#include "platform/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/machine.h"

namespace zeb4::platform {
namespace {

using Event = Scheduler::Event;
constexpr Event kEvents[] = {Event::kTimeLimit, Event::kTimerTick, Event::kDsp, Event::kTypematic,
                             Event::kHostService};

TEST(Scheduler, NextDueIsTheEarliestSlotAfterAnySequenceOfChanges) {
  Scheduler s(TimeMode::kVirtual);
  std::vector<Event> ran;
  for (Event e : kEvents) s.set_handler(e, [&ran, e] { ran.push_back(e); });
  std::mt19937 random(23);
  for (int step = 0; step < 20000; ++step) {
    const Event e = kEvents[random() % std::size(kEvents)];
    switch (random() % 4) {
      case 0:
      case 1:  // often the same time as another slot, sometimes in the past
        s.schedule(e, s.now() + Nanos(random() % 8) * 1000 - 1000);
        break;
      case 2:
        s.cancel(e);
        break;
      default: {
        const Nanos before = s.next_due();
        const size_t runs = ran.size();
        const Nanos limit = s.now() + 3000;
        const bool did = s.run_next(limit);
        ASSERT_EQ(did, before <= limit) << step;
        if (did) {
          ASSERT_EQ(ran.size(), runs + 1);
          // The slot that ran is the first in slot order of those due then.
          for (Event other : kEvents) {
            if (other == ran.back()) break;
            ASSERT_GT(s.due(other), before) << step;
          }
        }
      }
    }
    Nanos earliest = kNever;
    for (Event other : kEvents) earliest = std::min(earliest, s.due(other));
    ASSERT_EQ(s.next_due(), earliest) << step;
  }
  EXPECT_GT(ran.size(), 1000u);
}

}  // namespace
}  // namespace zeb4::platform
