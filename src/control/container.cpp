#include "control/container.h"

#include "control/catalogue.h"
#include "control/magazine.h"
#include "control/main_sequence.h"
#include "screen/vga_ports.h"

namespace zeb4::control {

namespace {

constexpr uint8_t kReadOnly = 0x00;  // 3D00h: read-only, compatibility sharing
constexpr uint8_t kSeekFromStart = 0;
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
  if (m.container.checked) m.pc.video_set_mode(screen::kTextMode);
  m.pc.dos_print(kContainerMessage);
  // A failure ends with status 1 so that callers can tell it from the
  // normal end.
  m.pc.dos_exit(1);
}

void check_container(Magazine& m) {
  const uint16_t handle = open_container(m);
  const auto end = m.pc.dos_seek(handle, kSeekFromEnd, 0);
  m.pc.dos_close(handle);
  if (!end || *end < kContainerBytes) container_failure_exit(m);
  m.container.checked = true;
}

uint16_t open_container(Magazine& m) {
  const auto handle = m.pc.dos_open(kContainerName, kReadOnly);
  if (!handle) container_failure_exit(m);
  m.container.handle = *handle;
  return *handle;
}

void seek_container(Magazine& m, uint16_t handle, uint32_t offset) {
  if (!m.pc.dos_seek(handle, kSeekFromStart, int32_t(offset))) container_failure_exit(m);
}

void read_into(Magazine& m, uint16_t handle, platform::FarPtr destination, uint16_t count) {
  if (!m.pc.dos_read(handle, count, destination)) container_failure_exit(m);
}

void read_into(Magazine& m, uint16_t handle, uint8_t* destination, uint16_t count) {
  if (!m.pc.dos_read(handle, count, destination)) container_failure_exit(m);
}

void close_container(Magazine& m, uint16_t handle) {
  m.pc.dos_close(handle);
}

void read_item(Magazine& m, uint32_t offset, platform::FarPtr destination, uint16_t count) {
  const uint16_t handle = open_container(m);
  seek_container(m, handle, offset);
  read_into(m, handle, destination, count);
  close_container(m, handle);
}

void read_item(Magazine& m, uint32_t offset, uint8_t* destination, uint16_t count) {
  const uint16_t handle = open_container(m);
  seek_container(m, handle, offset);
  read_into(m, handle, destination, count);
  close_container(m, handle);
}

}  // namespace zeb4::control
