// The magazine's whole-run state: one owner for every record that lives from
// start-up to exit (Program state, container reader, fades and the saved
// text palette, font choice, menu geometry, article reader, the Music record)
// and the machine they run on. A fresh Magazine starts the magazine afresh;
// tests build one per case.
//
// Only the records are included here, not the operations of the subsystems:
// a change to an operation's header rebuilds only the files that use it.
#pragma once

#include "browser/browser.h"
#include "browser/browser_state.h"
#include "control/program_state.h"
#include "control/start_at.h"
#include "music/music_state.h"
#include "platform/types.h"
#include "screen/container_reader.h"
#include "screen/screen_state.h"

namespace zeb4::platform {
class Machine;
}

namespace zeb4::control {

struct Magazine {
  explicit Magazine(platform::Machine& machine, const StartAt& start = {});
  ~Magazine();
  Magazine(const Magazine&) = delete;
  Magazine& operator=(const Magazine&) = delete;

  platform::Machine& pc;
  StartAt start;  // where the run begins; its path is taken as the menus run
  ProgramState program;
  screen::ContainerReader container;
  screen::Fades fades;
  screen::Fonts fonts;
  browser::MenuGeometry menu;
  browser::Reader reader;
  music::Music music;
  // The browser's view of the records above, with F1's way to the Options
  // screen.
  browser::Browser browser;
  // Far address of the timer-tick handler (a native handler of the machine).
  platform::FarPtr timer_tick_handler{};
};

}  // namespace zeb4::control
