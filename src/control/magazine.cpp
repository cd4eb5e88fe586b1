#include "control/magazine.h"

#include <cstring>

#include "control/main_sequence.h"
#include "music/music.h"
#include "music/music_state.h"

namespace zeb4::control {

Magazine::Magazine(platform::Machine& machine)
    : pc(machine), music(std::make_unique<music::Music>()) {
  // The handler only feeds the sound card; it leaves the interrupted flow's
  // state as it found it and does not chain to the previous handler.
  timer_tick_handler = pc.install_native("timer tick", [this] { music::refill(pc, *music); });
}

Magazine::~Magazine() {
  // A run that ends by an exception (a host stop) may leave the timer hooked;
  // the vector must not keep pointing at a handler of a dead magazine. The
  // bytes are put back directly: no machine operation (which could run the
  // host and throw) may run in a destructor.
  if (program.timer_hooked) {
    std::memcpy(pc.linear(kTimerTickVector * 4u), &program.saved_timer_vector, 4);
    program.timer_hooked = false;
  }
}

}  // namespace zeb4::control
