// When a real-time host's sleep need end. The machine sleeps until the next
// thing due in machine time; a host whose every wake-up costs (the page: a
// browser task and an unwound stack each) lets what nobody sees or hears at
// once come a little late. On waking the machine catches up event by event
// in machine time, so what it does is the same: only when the reader learns
// of it moves, and input still ends a sleep at once.
#pragma once

#include "platform/scheduler.h"
#include "platform/types.h"

namespace zeb4::host {

// The card hands over what it has played by machine time whenever it is
// asked, so a sleep that would end for one of its chunks may run on to the
// next other event, by this much at most. The host's sound lead covers it.
inline constexpr platform::Nanos kLongestChunkDelay = 20 * platform::kNanosPerMilli;

struct SleepFacts {
  // When the host next wants service; it may be later than the machine's
  // slot for it (a look at the screen the sleep has just taken).
  platform::Nanos service_due = platform::kNever;
  // At a still screen the timer's ticks change nothing the reader sees at
  // once: sleeps over ticks and chunks end no sooner than this after the
  // last wake-up, and the ticks run late, in order. 0: they keep their time.
  platform::Nanos still_wake_interval = 0;
  // Machine time of the host clock when the last sleep ended.
  platform::Nanos last_wake = 0;
};

// When a sleep until `deadline` (the machine's next due event, or a time the
// program waits for, which stays as it is) need really end.
platform::Nanos sleep_end(const platform::Scheduler& due, platform::Nanos deadline,
                          const SleepFacts& facts);

}  // namespace zeb4::host
