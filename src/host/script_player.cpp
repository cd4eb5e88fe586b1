/*
 * Feeds a parsed script into the machine as its time advances. next_time gives the earliest moment
 * with something to do, and run_due then carries out what has come due. Work comes from two
 * places: the script's actions, taken in order, and the key releases pending in `holds_` after
 * wheel turns.
 */
#include "host/script_player.h"

#include <algorithm>

namespace zeb4::host {

ScriptPlayer::ScriptPlayer(Script script, Capture capture)
    : script_(std::move(script)), capture_(std::move(capture)) {}

platform::Nanos ScriptPlayer::next_time() const {
  // With the script finished this is kNever, so a pending release decides the result.
  const platform::Nanos next = finished() ? platform::kNever : script_.actions[next_].at;
  return std::min(next, holds_.next_release());
}

void ScriptPlayer::run_due(platform::Machine& machine, platform::Nanos now, platform::Nanos limit) {
  // An action at exactly `limit` is not run. Several actions at one time run in a single call, in
  // script order.
  while (!finished() && script_.actions[next_].at <= now && script_.actions[next_].at < limit) {
    // Advance first: an action that throws is not run again.
    const ScriptAction& a = script_.actions[next_++];
    run_action(machine, a);
  }
  holds_.release_due(now, send_to(machine));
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
    case ActionKind::kWheel:
      holds_.turn_wheel(a.notches, machine.now(), send_to(machine), watch_of(machine));
      break;
    case ActionKind::kButton:
      machine.mouse_button(a.button, a.down);
      break;
    case ActionKind::kShot:
    case ActionKind::kState:
      // The index moves on before capture_ is called, so a capture that throws does not leave its
      // name for the next one.
      capture_(machine, a.kind, script_.captures.at(next_capture_++));
      break;
  }
}

}  // namespace zeb4::host
