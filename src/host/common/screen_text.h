// The text a text screen shows, as UTF-8 for the clipboard and for the web
// page's text layer: the rows in the order the screen shows them (the
// scrolled upper window, then the status line below the split), each
// character through code page 437, blanks at the ends of rows left out.
#pragma once

#include <string>

#include "platform/machine.h"

namespace zeb4::host {

// One line a row, each ended by '\n'; empty on a graphics screen.
std::string screen_text(const platform::Snapshot& screen);
// What `machine` shows now; reads the adapter only, so that it may be asked
// at any time (the web page asks while the machine sleeps).
std::string screen_text(platform::Machine& machine);

}  // namespace zeb4::host
