#include "host/script_player.h"

namespace zeb4::host {

ScriptPlayer::ScriptPlayer(Script script, Capture capture)
    : script_(std::move(script)), capture_(std::move(capture)) {}

platform::Nanos ScriptPlayer::next_time() const {
  return finished() ? platform::kNever : script_.actions[next_].at;
}

void ScriptPlayer::run_due(platform::Machine& machine, platform::Nanos now, platform::Nanos limit) {
  while (!finished() && script_.actions[next_].at <= now && script_.actions[next_].at < limit) {
    // Advance first: an action that throws is not run again.
    const ScriptAction& a = script_.actions[next_++];
    run_action(machine, a);
  }
}

void ScriptPlayer::run_action(platform::Machine& machine, const ScriptAction& a) {
  switch (a.kind) {
    case ActionKind::kPress:
      machine.key_event(a.key.make, true, a.key.extended);
      break;
    case ActionKind::kRelease:
      machine.key_event(a.key.make, false, a.key.extended);
      break;
    case ActionKind::kMouse:
      machine.mouse_move(a.dx, a.dy);
      break;
    case ActionKind::kButton:
      machine.mouse_button(a.button, a.down);
      break;
    case ActionKind::kShot:
    case ActionKind::kState:
      capture_(machine, a);
      break;
  }
}

}  // namespace zeb4::host
