#include "screen/fades.h"

#include "control/magazine.h"
#include "screen/vga_ports.h"

namespace zeb4::screen {

namespace {

// The BIOS tick count returns to 0 after this many ticks (24 hours).
constexpr uint32_t kTicksPerDay = 1'573'040;
static_assert(kTicksPerDay > kTickWaitTicks);

void write_scaled_palette(control::Magazine& m) {
  auto& pc = m.pc;
  pc.out8(kDacWriteIndex, 0);
  // v <= 63 and step <= 63: the 16-bit product never overflows.
  const auto step = uint16_t(m.fades.fade_step);
  for (uint8_t v : m.fades.fade_source) pc.out8(kDacData, uint8_t(uint16_t(v * step) >> 6));
  pc.out8(kDacWriteIndex, 0);
}

}  // namespace

void capture_text_palette(control::Magazine& m) {
  auto& pc = m.pc;
  pc.out8(kDacReadIndex, 0);
  for (auto& v : m.fades.saved_text_palette) v = pc.in8(kDacData);
  pc.out8(kDacReadIndex, 0);
}

void black_palette(control::Magazine& m) {
  auto& pc = m.pc;
  pc.out8(kDacWriteIndex, 0);
  for (size_t i = 0; i < m.fades.fade_source.size(); ++i) pc.out8(kDacData, 0);
  pc.out8(kDacWriteIndex, 0);
}

void microsecond_wait(control::Magazine& m) {
  m.pc.bios_wait_us(m.fades.wait_length);
}

void tick_wait(control::Magazine& m) {
  auto& pc = m.pc;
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

void retrace_wait(control::Magazine& m) {
  auto& pc = m.pc;
  while (pc.in8(kInputStatus) & kStatusVerticalRetrace) {
  }
  while (!(pc.in8(kInputStatus) & kStatusVerticalRetrace)) {
  }
}

void fade_in_step(control::Magazine& m) {
  microsecond_wait(m);
  write_scaled_palette(m);
  ++m.fades.fade_step;
}

void fade_out_step(control::Magazine& m) {
  microsecond_wait(m);
  write_scaled_palette(m);
  --m.fades.fade_step;
}

void fade_out(control::Magazine& m) {
  m.fades.fade_step = kFadeLevels - 1;
  while (m.fades.fade_step != kFadedOut) fade_out_step(m);
}

void fade_in_from_file(control::Magazine& m) {
  // A short read leaves the rest of the fade source palette as it was.
  control::read_into(m, m.fades.palette_file_handle, m.fades.fade_source.data(),
                     uint16_t(m.fades.fade_source.size()));
  m.fades.fade_step = 0;
  control::close_container(m, m.fades.palette_file_handle);
  while (m.fades.fade_step != kFadeLevels) fade_in_step(m);
}

void fade_in_text_screen(control::Magazine& m) {
  m.fades.fade_source = m.fades.saved_text_palette;
  m.fades.fade_step = 0;
  for (;;) {
    m.fades.wait_length = kFadeWaitUs;
    microsecond_wait(m);
    if (m.fades.fade_step == kFadeLevels) break;
    m.fades.wait_length = kFadeWaitUs;
    fade_in_step(m);
  }
}

}  // namespace zeb4::screen
