// The magazine's run as every host starts it: its exit, or the host's stop,
// becomes the exit status. In the common room so that the web edition,
// which has no headless or window host, runs the magazine the same way.
#include "host/common/run_guarded.h"

#include "control/run.h"

namespace zeb4::host {

int run_magazine_guarded(platform::Machine& pc, const control::StartAt& start) {
  try {
    return control::run_magazine(pc, start);
  } catch (const platform::ProgramExit& e) {
    return e.status;
  } catch (const platform::HostStop& stop) {
    return stop.status;
  }
}

}  // namespace zeb4::host
