// The magazine's run as every host starts it, and the exit statuses a host
// gives besides the magazine's own.
#pragma once

#include "control/start_at.h"
#include "platform/machine.h"

namespace zeb4::host {

inline constexpr int kStatusMagazineFailure = 1;  // one of the magazine's failure exits
inline constexpr int kStatusHostError = 2;

// Runs the magazine on `pc` and returns its exit status; the host's stop
// (window closed, time limit) gives the stop's status.
int run_magazine_guarded(platform::Machine& pc, const control::StartAt& start = {});

}  // namespace zeb4::host
