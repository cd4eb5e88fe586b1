#include "control/container.h"

#include "control/catalogue.h"
#include "control/magazine.h"
#include "control/main_sequence.h"
#include "platform/machine.h"
#include "screen/vga_ports.h"

namespace zeb4::control {

namespace {

constexpr uint8_t kSeekFromEnd = 2;

}  // namespace

const std::string_view kContainerMessage =
    "ERROR \xC4\xC4 File \"ZEB-4.EXE\" Not Found... Please run\r\n"
    " from the directory that it is currently in.$";

void container_failure_exit(Magazine& m) {
  // The sound comes down first: the program ends here, and the timer tick
  // must not go on into a magazine that has gone.
  if (m.program.timer_hooked) sound_shut_down(m);
  // Once screens have been shown the display may be a picture or black;
  // the plain mode set brings back a readable text screen for the message.
  if (m.program.container_checked) m.pc.video_set_mode(screen::kTextMode);
  m.pc.dos_print(kContainerMessage);
  // A failure ends with status 1 so that callers can tell it from the
  // normal end.
  m.pc.dos_exit(1);
}

void check_container(Magazine& m) {
  const uint16_t handle = m.container.open();
  const auto end = m.pc.dos_seek(handle, kSeekFromEnd, 0);
  m.container.close(handle);
  if (!end || *end < kContainerBytes) throw screen::ContainerFailure{};
  m.program.container_checked = true;
}

}  // namespace zeb4::control
