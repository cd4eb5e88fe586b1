#include "screen/fades.h"

#include "platform/machine.h"
#include "screen/container_reader.h"
#include "screen/vga_ports.h"

namespace zeb4::screen {

namespace {

// The palette goes to the DAC as one REP OUTSB, as a DOS program writes it.
void write_palette(platform::Machine& pc, const Palette& palette) {
  pc.out8(kDacWriteIndex, 0);
  pc.out8_string(kDacData, palette);
  pc.out8(kDacWriteIndex, 0);
}

void write_scaled_palette(platform::Machine& pc, const Fades& f) {
  // v <= 63 and step <= 63: the 16-bit product never overflows.
  const auto step = uint16_t(f.fade_step);
  Palette scaled;
  for (size_t i = 0; i < scaled.size(); ++i)
    scaled[i] = uint8_t(uint16_t(f.fade_source[i] * step) >> 6);
  write_palette(pc, scaled);
}

}  // namespace

void capture_text_palette(platform::Machine& pc, Fades& f) {
  pc.out8(kDacReadIndex, 0);
  for (auto& v : f.saved_text_palette) v = pc.in8(kDacData);
  pc.out8(kDacReadIndex, 0);
}

void black_palette(platform::Machine& pc) {
  write_palette(pc, Palette{});
}

void microsecond_wait(platform::Machine& pc, uint32_t wait_us) {
  pc.bios_wait_us(wait_us);
}

void tick_wait(platform::Machine& pc) {
  // Elapsed ticks are summed reading by reading, so the wait also ends when
  // the count goes back to 0 at midnight (or wraps at 32 bits): a reading
  // below the previous one counts the ticks from 0 up to it, plus the one
  // that reset the count.
  uint32_t last = pc.read32(platform::Machine::kBiosTickCount);
  uint32_t elapsed = 0;
  while (elapsed < kTickWaitTicks) {
    // Nothing is polled but the count; the machine idles until the next
    // thing is due (the next timer tick at the latest), so the wait sleeps.
    pc.idle_until(platform::kNever);
    const uint32_t now = pc.read32(platform::Machine::kBiosTickCount);
    elapsed += now >= last ? now - last : now + 1;
    last = now;
  }
}

void retrace_wait(platform::Machine& pc) {
  while (pc.in8(kInputStatus) & kStatusVerticalRetrace) {
  }
  while (!(pc.in8(kInputStatus) & kStatusVerticalRetrace)) {
  }
}

void fade_in_step(platform::Machine& pc, Fades& f, uint32_t wait_us) {
  microsecond_wait(pc, wait_us);
  write_scaled_palette(pc, f);
  ++f.fade_step;
}

void fade_out_step(platform::Machine& pc, Fades& f, uint32_t wait_us) {
  microsecond_wait(pc, wait_us);
  write_scaled_palette(pc, f);
  --f.fade_step;
}

void fade_out(platform::Machine& pc, Fades& f, uint32_t wait_us) {
  f.fade_step = kFadeLevels - 1;
  while (f.fade_step != kFadedOut) fade_out_step(pc, f, wait_us);
}

void fade_in_from_file(platform::Machine& pc, Fades& f, ContainerReader& container,
                       uint16_t palette_handle, uint32_t wait_us) {
  // A short read leaves the rest of the fade source palette as it was.
  container.read_into(palette_handle, f.fade_source.data(), uint16_t(f.fade_source.size()));
  f.fade_step = 0;
  container.close(palette_handle);
  while (f.fade_step != kFadeLevels) fade_in_step(pc, f, wait_us);
}

void fade_in_text_screen(platform::Machine& pc, Fades& f) {
  f.fade_source = f.saved_text_palette;
  f.fade_step = 0;
  for (;;) {
    microsecond_wait(pc, kFadeWaitUs);
    if (f.fade_step == kFadeLevels) break;
    fade_in_step(pc, f, kFadeWaitUs);
  }
}

}  // namespace zeb4::screen
