// The picture viewer: one 640x480x256 picture from the container in VBE mode
// 101h, faded in with its own palette, shown until a key, faded out, back to
// text mode. Keeps nothing between calls: the picture comes as an argument.
#pragma once

#include <cstdint>

#include "screen/screen_state.h"

namespace zeb4::platform {
class Machine;
}

namespace zeb4::screen {

class ContainerReader;

// Where a picture's 307,200 pixel bytes and its palette lie in the container.
struct PictureRef {
  uint32_t picture_offset = 0;
  uint32_t palette_offset = 0;
};

// Window position of the 64 KB window `w` for a granularity in KB.
uint16_t window_position(uint16_t granularity_kb, uint16_t w);

void show_picture(platform::Machine& pc, PictureRef picture, Fades& f, Fonts& fonts,
                  ContainerReader& container, Settle settle = Settle::kWait);

}  // namespace zeb4::screen
