// The zeb4 program: parses the command line, starts the headless or the
// window host and runs the magazine on a machine of its own.
#pragma once

#include <string>
#include <vector>

#include "host/options.h"
#include "platform/machine.h"

namespace zeb4::host {

inline constexpr int kStatusMagazineFailure = 1;  // one of the magazine's failure exits
inline constexpr int kStatusHostError = 2;

// The whole program; returns the exit status.
int run_program(const std::vector<std::string>& args);

// Runs the magazine on `pc` and returns its exit status; the host's stop
// (window closed, time limit) gives the stop's status.
int run_magazine_guarded(platform::Machine& pc, const control::StartAt& start = {});

int run_headless(const HostOptions& options);
// Defined by the window host; without SDL it reports a host error.
int run_window(const HostOptions& options);

}  // namespace zeb4::host
