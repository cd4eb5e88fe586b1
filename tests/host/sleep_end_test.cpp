/*
 * Checks sleep_end, which decides when the machine's sleep ends from the events in the scheduler,
 * the deadline the machine asked for and the SleepFacts: when the host's service is due, how late
 * ticks may run, and when the last sleep ended. A table tries one situation at a time, all counted
 * from a wake-up at 0 ms. A loop then plays ten seconds of ticks, feeding each end back in as the
 * next wake-up, to see how many wake-ups are left.
 */
#include "host/common/sleep_end.h"

#include <gtest/gtest.h>

#include "platform/machine.h"

namespace zeb4::host {
namespace {

using platform::kNanosPerMilli;
using platform::kNever;
using platform::Nanos;
using Event = platform::Scheduler::Event;

constexpr Nanos ms(double v) {
  return Nanos(v * double(kNanosPerMilli));
}

// One situation and the end expected for it. A time of kNever means that nothing of that kind is
// pending.
struct Case {
  const char* what;
  Nanos still;  // how late ticks may run; 0: they keep their time
  // host_slot is the time entered in the scheduler, service_due the time the host really needs,
  // passed in through SleepFacts. Where the two differ, the later service_due counts: with a slot
  // at 50 and service at 80, the sleep ends at 80.
  Nanos tick, chunk, typematic, time_limit, host_slot, service_due;
  Nanos deadline;  // what the machine sleeps until
  Nanos end;
};

// The last sleep ended at 0 ms.
const Case kCases[] = {
    {"a changing screen's tick ends the sleep on time", 0,  //
     ms(55), kNever, kNever, kNever, kNever, kNever, ms(55), ms(55)},
    {"a chunk waits 20 ms for the next other event", 0,  //
     ms(55), ms(30), kNever, kNever, kNever, kNever, ms(30), ms(50)},
    {"a chunk runs on to a tick within 20 ms", 0,  //
     ms(40), ms(30), kNever, kNever, kNever, kNever, ms(30), ms(40)},
    {"at a still screen ticks run 110 ms after the last wake-up", ms(110),  //
     ms(55), kNever, kNever, kNever, kNever, kNever, ms(55), ms(110)},
    {"or as soon as the sound needs a piece", ms(80),  //
     ms(55), kNever, kNever, kNever, kNever, kNever, ms(55), ms(80)},
    {"at a still screen chunks run late with the ticks", ms(110),  //
     ms(55), ms(20), kNever, kNever, kNever, kNever, ms(20), ms(110)},
    {"a tick due after that ends the sleep on time", ms(110),  //
     ms(130), kNever, kNever, kNever, kNever, kNever, ms(130), ms(130)},
    {"a held key's repeat ends it on time", ms(110),  //
     ms(55), kNever, ms(70), kNever, kNever, kNever, ms(55), ms(70)},
    {"the host's service ends it (a key's release, a blink)", ms(110),  //
     ms(55), kNever, kNever, kNever, ms(50), ms(80), ms(50), ms(80)},
    {"the time limit ends it", ms(110),  //
     ms(55), kNever, kNever, ms(60), kNever, kNever, ms(55), ms(60)},
    {"a time the program waits for stays as it is", ms(110),  //
     ms(55), kNever, kNever, kNever, kNever, kNever, ms(12), ms(12)},
    {"the host's slot gives way to its later service", 0,  //
     ms(55), kNever, kNever, kNever, ms(50), ms(200), ms(50), ms(55)},
    {"with nothing else due, the host's service alone", ms(110),  //
     kNever, kNever, kNever, kNever, ms(50), ms(200), ms(50), ms(200)},
};

TEST(SleepEnd, EachThingDueAllowsItsOwnLateness) {
  for (const Case& c : kCases) {
    // A new scheduler for every case, so no event is left over from the one before.
    platform::Scheduler due(platform::TimeMode::kVirtual);
    due.schedule(Event::kTimerTick, c.tick);
    due.schedule(Event::kDsp, c.chunk);
    due.schedule(Event::kTypematic, c.typematic);
    due.schedule(Event::kTimeLimit, c.time_limit);
    due.schedule(Event::kHostService, c.host_slot);
    const SleepFacts facts{c.service_due, c.still, 0};
    // With a tick at 55 and 110 ms of lateness, a deadline of 55 is the tick's own and moves to
    // 110. A deadline of 12 matches no event in the scheduler, so it is kept exactly.
    EXPECT_EQ(sleep_end(due, c.deadline, facts), c.end) << c.what;
  }
}

TEST(SleepEnd, StillScreenWakesAtTheIntervalNotAtEachTick) {
  // Ticks every 54.925 ms (18.2 a second); the machine catches up on every
  // tick due at each wake-up and sleeps until the next. 10 s of it.
  struct Pace {
    Nanos interval;
    int fewest, most;  // wake-ups
  };
  // At interval 0 each tick needs a wake-up, 10,000 / 54.925 or about 182. At 80 ms there are
  // about 10,000 / 80 = 125, and at 110 ms about 91.
  for (const Pace& pace : {Pace{0, 182, 183}, Pace{ms(80), 120, 126}, Pace{ms(110), 88, 92}}) {
    platform::Scheduler due(platform::TimeMode::kVirtual);
    const Nanos period = 54'925'000;
    Nanos next_tick = period;
    Nanos wake = 0;
    int wakes = 0;
    while (wake < ms(10'000)) {
      due.schedule(Event::kTimerTick, next_tick);
      // The lateness is counted from the last wake-up, not from the tick, so wake has to be the
      // end that the previous round returned.
      const Nanos end = sleep_end(due, next_tick, {kNever, pace.interval, wake});
      // Together with the next check this holds the end between the tick and the tick plus the
      // interval; at interval 0 it has to be the tick itself.
      EXPECT_GE(end, next_tick);
      EXPECT_LE(end - next_tick, pace.interval) << "a tick ran later than the interval";
      wake = end;
      while (next_tick <= wake) next_tick += period;
      ++wakes;
    }
    EXPECT_GE(wakes, pace.fewest) << pace.interval;
    EXPECT_LE(wakes, pace.most) << pace.interval;
  }
}

}  // namespace
}  // namespace zeb4::host
