// The zeb4 program: parses the command line, starts the headless or the
// window host and runs the magazine on a machine of its own.
#pragma once

#include <string>
#include <vector>

#include "host/common/run_guarded.h"

namespace zeb4::host {

// The whole program; returns the exit status.
int run_program(const std::vector<std::string>& args);

}  // namespace zeb4::host
