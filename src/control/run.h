// The magazine as a whole, as the hosts start it.
#pragma once

#include "platform/machine.h"

namespace zeb4::control {

// Runs the magazine on `pc` from start-up to its end and returns the exit
// status (0 after the normal end, 1 after a failure exit). HostStop thrown by
// the host passes through.
int run_magazine(platform::Machine& pc);

}  // namespace zeb4::control
