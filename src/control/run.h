// The magazine as a whole, as the hosts start it.
#pragma once

#include "control/start_at.h"
#include "platform/machine.h"

namespace zeb4::control {

// Runs the magazine on `pc` from start-up to its end and returns the exit
// status (0 after the normal end, 1 after a failure exit). HostStop thrown by
// the host passes through. `start` puts the reader at an item.
int run_magazine(platform::Machine& pc, const StartAt& start = {});

}  // namespace zeb4::control
