// Text mode 3 and the three fonts, over the font record (screen_state.h).
#pragma once

#include <cstdint>

#include "screen/screen_state.h"

namespace zeb4::platform {
class Machine;
}

namespace zeb4::screen {

class ContainerReader;

// Mode 3 (screen cleared, CRTC and DAC at the mode's values), then select_font.
void set_text_mode(platform::Machine& pc, Fonts& f, ContainerReader& container);
// Loads the glyphs of the font choice; the text on screen stays.
void select_font(platform::Machine& pc, Fonts& f, ContainerReader& container);
// Reads the font at `font_offset` in the container into the font buffer and
// loads it.
void load_font(platform::Machine& pc, Fonts& f, ContainerReader& container, uint32_t font_offset);
// INT 10h 01h with start line 20h.
void hide_cursor(platform::Machine& pc);

}  // namespace zeb4::screen
