// The magazine's whole-run state: one owner for every record that lives from
// start-up to exit (Program state, container handle, fades and the saved
// text palette, font choice, picture viewer, menu geometry, article reader,
// Options screen, the Music record) and the machine they run on. A fresh
// Magazine starts the magazine afresh; tests build one per case.
#pragma once

#include <memory>

#include "browser/article.h"
#include "browser/menu.h"
#include "control/container.h"
#include "control/options.h"
#include "control/program_state.h"
#include "platform/machine.h"
#include "screen/fades.h"
#include "screen/picture.h"
#include "screen/text_mode.h"

namespace zeb4::music {
struct Music;
}

namespace zeb4::control {

struct Magazine {
  explicit Magazine(platform::Machine& machine);
  ~Magazine();
  Magazine(const Magazine&) = delete;
  Magazine& operator=(const Magazine&) = delete;

  platform::Machine& pc;
  ProgramState program;
  Container container;
  screen::Fades fades;
  screen::Fonts fonts;
  screen::PictureViewer picture;
  browser::MenuGeometry menu;
  browser::Reader reader;
  Options options;
  std::unique_ptr<music::Music> music;
  // Far address of the timer-tick handler (a native handler of the machine).
  platform::FarPtr timer_tick_handler{};
};

}  // namespace zeb4::control
