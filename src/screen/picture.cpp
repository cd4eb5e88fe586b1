#include "screen/picture.h"

#include <array>

#include "platform/machine.h"
#include "screen/container_reader.h"
#include "screen/fades.h"
#include "screen/text_mode.h"
#include "screen/vga_ports.h"

namespace zeb4::screen {

namespace {

constexpr uint16_t kPictureWindows = 5;  // 5 x 64 KB cover the 300 KB picture
constexpr size_t kModeInfoBytes = 256;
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

void show_picture(platform::Machine& pc, PictureRef picture, Fades& f, Fonts& fonts,
                  ContainerReader& container, Settle settle) {
  std::array<uint8_t, kModeInfoBytes> mode_info{};
  pc.vbe_mode_info(kVbeMode640x480x256, mode_info.data());
  const auto granularity_kb =
      uint16_t(mode_info[kGranularityField] | mode_info[kGranularityField + 1] << 8);

  retrace_wait(pc);
  pc.vbe_set_mode(kVbeMode640x480x256);
  retrace_wait(pc);
  black_palette(pc);

  uint16_t handle = container.open();
  container.seek(handle, picture.picture_offset);
  if (settle == Settle::kWait) tick_wait(pc);
  // Five whole windows: the picture fills the visible 300 KB; the 20 KB read
  // behind it (its palette and the next item) land below the visible area.
  for (uint16_t w = 0; w < kPictureWindows; ++w) {
    pc.vbe_set_window(kVbeWindowA, window_position(granularity_kb, w));
    container.read_into(handle, kVbeWindow, kLargestRead);
    container.read_into(handle, kWindowLastByte, 1);
  }
  container.close(handle);

  handle = container.open();
  container.seek(handle, picture.palette_offset);
  f.fade_step = 0;
  fade_in_from_file(pc, f, container, handle, kFadeWaitUs);

  pc.bios_key_read();  // any key; the mouse is not read

  fade_out(pc, f, kFadeWaitUs);
  retrace_wait(pc);
  set_text_mode(pc, fonts, container);
  hide_cursor(pc);
  tick_wait(pc);
}

}  // namespace zeb4::screen
