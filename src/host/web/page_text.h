// The page's text layer: the text screen's text for the page to mirror in
// an accessible, selectable layer over the canvas, asked for by the page
// (zeb4_web_screen_text) whenever it looks.
#pragma once

#include "platform/machine.h"

namespace zeb4::host::web {

// The machine whose screen the page reads; null when none runs.
void show_text_of(platform::Machine* machine);

}  // namespace zeb4::host::web
