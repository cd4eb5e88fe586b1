#include "control/magazine.h"

#include <cstring>

#include "control/catalogue.h"
#include "control/options.h"
#include "music/music.h"
#include "music/sound_output.h"
#include "platform/machine.h"

namespace zeb4::control {

Magazine::Magazine(platform::Machine& machine, const StartAt& start_at)
    : pc(machine),
      start(start_at),
      container(machine, kContainerName),
      browser{machine, container, fades,      fonts,
              menu,    reader,    start.path, [this] { open_options(*this); }} {
  fonts.normal_font_offset = kNormalFontOffset;
  fonts.small_font_offset = kSmallFontOffset;
  // The handler only feeds the sound card; it leaves the interrupted flow's
  // state as it found it and does not chain to the previous handler.
  timer_tick_handler = pc.install_native("timer tick", [this] { music::refill(pc, music); });
}

Magazine::~Magazine() {
  // A run that ends by an exception (a host stop) may leave the timer hooked;
  // the vector must not keep pointing at a handler of a dead magazine. The
  // bytes are put back directly: no machine operation (which could run the
  // host and throw) may run in a destructor.
  if (program.timer_hooked) {
    std::memcpy(pc.linear(music::kTimerTickVector * 4u), &program.saved_timer_vector, 4);
    program.timer_hooked = false;
  }
}

}  // namespace zeb4::control
