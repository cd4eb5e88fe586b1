// Palette fades and timed waits over the fade record (screen_state.h). Every
// wait and every fade step takes its length in microseconds from its caller.
#pragma once

#include "screen/screen_state.h"

namespace zeb4::platform {
class Machine;
}

namespace zeb4::screen {

class ContainerReader;

void capture_text_palette(platform::Machine& pc, Fades& f);
void black_palette(platform::Machine& pc);
void microsecond_wait(platform::Machine& pc, uint32_t wait_us);
void tick_wait(platform::Machine& pc);
void retrace_wait(platform::Machine& pc);
// One level: the wait, then the fade source scaled by the fade step.
void fade_in_step(platform::Machine& pc, Fades& f, uint32_t wait_us);
void fade_out_step(platform::Machine& pc, Fades& f, uint32_t wait_us);
// All 64 levels down to black, `wait_us` before each.
void fade_out(platform::Machine& pc, Fades& f, uint32_t wait_us);
// Reads the fade source from the open `palette_handle`, closes it, fades in
// over 64 levels, `wait_us` before each.
void fade_in_from_file(platform::Machine& pc, Fades& f, ContainerReader& container,
                       uint16_t palette_handle, uint32_t wait_us);

// A text screen's fade-in as the menus and the Options screen run it: the
// saved text palette brightened over 64 levels of 3000 + 3000 microseconds.
void fade_in_text_screen(platform::Machine& pc, Fades& f);

}  // namespace zeb4::screen
