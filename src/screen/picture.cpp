#include "screen/picture.h"

#include "control/magazine.h"
#include "screen/fades.h"
#include "screen/text_mode.h"
#include "screen/vga_ports.h"

namespace zeb4::screen {

namespace {

constexpr size_t kGranularityField = 4;  // word at byte 4 of the mode information
constexpr uint16_t kWindowKb = 64;
constexpr uint16_t kLargestRead = 0xffff;  // one DOS read; the 64 KB take two
constexpr platform::FarPtr kWindowLastByte{0xffff, kVbeWindow.seg};

}  // namespace

uint16_t window_position(uint16_t granularity_kb, uint16_t w) {
  // A granularity of 0 or above 64 KB has no sensible quotient; such an
  // adapter is driven as if it moved its window in 64 KB steps.
  if (granularity_kb == 0 || granularity_kb > kWindowKb) granularity_kb = kWindowKb;
  return uint16_t(uint8_t(kWindowKb / granularity_kb) * w);
}

void show_picture(control::Magazine& m) {
  auto& pc = m.pc;
  auto& v = m.picture;
  pc.vbe_mode_info(kVbeMode640x480x256, v.mode_info.data());
  v.window_granularity =
      uint16_t(v.mode_info[kGranularityField] | v.mode_info[kGranularityField + 1] << 8);

  retrace_wait(m);
  pc.vbe_set_mode(kVbeMode640x480x256);
  retrace_wait(m);
  black_palette(m);

  uint16_t handle = control::open_container(m);
  control::seek_container(m, handle, v.picture_offset);
  tick_wait(m);
  // Five whole windows: the picture fills the visible 300 KB; the 20 KB read
  // behind it (its palette and the next item) land below the visible area.
  for (v.window_counter = 0; v.window_counter < kPictureWindows; ++v.window_counter) {
    pc.vbe_set_window(kVbeWindowA, window_position(v.window_granularity, v.window_counter));
    control::read_into(m, handle, kVbeWindow, kLargestRead);
    control::read_into(m, handle, kWindowLastByte, 1);
  }
  control::close_container(m, handle);

  handle = control::open_container(m);
  m.fades.palette_file_handle = handle;
  control::seek_container(m, handle, v.palette_offset);
  m.fades.fade_step = 0;
  m.fades.wait_length = kFadeWaitUs;
  fade_in_from_file(m);

  pc.bios_key_read();  // any key; the mouse is not read

  m.fades.wait_length = kFadeWaitUs;
  fade_out(m);
  retrace_wait(m);
  set_text_mode(m);
  hide_cursor(m);
  tick_wait(m);
}

}  // namespace zeb4::screen
