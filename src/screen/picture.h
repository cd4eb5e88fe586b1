// The picture viewer: one 640x480x256 picture from the container in VBE mode
// 101h, faded in with its own palette, shown until a key, faded out, back to
// text mode. Works on the viewer record (screen_state.h), whose picture and
// palette offsets the caller sets before show_picture.
#pragma once

#include <cstdint>

#include "screen/screen_state.h"

namespace zeb4::platform {
class Machine;
}

namespace zeb4::screen {

class ContainerReader;

// Window position of the 64 KB window `w` for a granularity in KB.
uint16_t window_position(uint16_t granularity_kb, uint16_t w);

void show_picture(platform::Machine& pc, PictureViewer& v, Fades& f, Fonts& fonts,
                  ContainerReader& container);

}  // namespace zeb4::screen
