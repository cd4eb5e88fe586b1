// What the browser's operations run on: the machine, the container, the
// screen services' records and the browser's own, all owned by the caller.
// The Options screen, which F1 opens from any menu, belongs to the program
// control above the browser; the menus reach it through `open_options`.
#pragma once

#include <functional>

#include "browser/browser_state.h"
#include "screen/screen_state.h"

namespace zeb4::platform {
class Machine;
}

namespace zeb4::screen {
class ContainerReader;
}

namespace zeb4::browser {

struct Browser {
  platform::Machine& pc;
  screen::ContainerReader& container;
  screen::Fades& fades;
  screen::Fonts& fonts;
  MenuGeometry& menu;
  Reader& reader;
  StartPath& start;  // the start at an item, taken as the menus run
  std::function<void()> open_options;
};

}  // namespace zeb4::browser
