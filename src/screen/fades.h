// Palette fades and timed waits over the fade record (screen_state.h).
#pragma once

#include "screen/screen_state.h"

namespace zeb4::platform {
class Machine;
}

namespace zeb4::screen {

class ContainerReader;

void capture_text_palette(platform::Machine& pc, Fades& f);
void black_palette(platform::Machine& pc);
void microsecond_wait(platform::Machine& pc, const Fades& f);
void tick_wait(platform::Machine& pc);
void retrace_wait(platform::Machine& pc);
void fade_in_step(platform::Machine& pc, Fades& f);
void fade_out_step(platform::Machine& pc, Fades& f);
void fade_out(platform::Machine& pc, Fades& f);
// Reads the fade source from the palette file handle, closes it, fades in.
void fade_in_from_file(platform::Machine& pc, Fades& f, ContainerReader& container);

// A text screen's fade-in as the menus and the Options screen run it: the
// saved text palette brightened over 64 levels of 3000 + 3000 microseconds.
void fade_in_text_screen(platform::Machine& pc, Fades& f);

}  // namespace zeb4::screen
