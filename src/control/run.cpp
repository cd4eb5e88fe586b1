/*
 * Gives each run its own fresh Magazine.
 */
#include "control/run.h"

#include "control/magazine.h"
#include "control/main_sequence.h"

namespace zeb4::control {

int run_magazine(platform::Machine& pc, const StartAt& start) {
  // On unwinding, its destructor restores a still hooked timer vector.
  Magazine magazine(pc, start);
  return run(magazine);
}

}  // namespace zeb4::control
