/*
 * Works through the script with a cursor that only moves forward, so one player runs its script
 * once. The host asks next_time() when to call again and then calls run_due(), which drains the
 * actions due in order and lets the key feed hand over what it owes.
 */
#include "host/common/script_player.h"

#include <algorithm>

namespace zeb4::host {

ScriptPlayer::ScriptPlayer(Script script, Capture capture)
    : script_(std::move(script)), capture_(std::move(capture)) {}

platform::Nanos ScriptPlayer::next_time() const {
  const platform::Nanos next = finished() ? platform::kNever : script_.actions[next_].at;
  // The feed may still owe a key after the last action, so this can be a real time although
  // finished() is true.
  return std::min(next, keys_.next_due());
}

void ScriptPlayer::run_due(platform::Machine& machine, platform::Nanos now, platform::Nanos limit) {
  if (keyboard_owner_ != &machine) {
    keys_.connect(keyboard_of(machine));
    keyboard_owner_ = &machine;
  }
  // The limit itself is excluded: with a limit of 100, an action at 100 stays unrun even when now
  // is 120.
  while (!finished() && script_.actions[next_].at <= now && script_.actions[next_].at < limit) {
    // Advance first: an action that throws is not run again.
    const ScriptAction& a = script_.actions[next_++];
    run_action(machine, a);
  }
  keys_.run_due(now);
}

void ScriptPlayer::run_action(platform::Machine& machine, const ScriptAction& a) {
  switch (a.kind) {
    case ActionKind::kPress:
    case ActionKind::kRelease:
      keys_.key(a.key, a.kind == ActionKind::kPress, a.at, machine.now());
      break;
    case ActionKind::kMouse:
      machine.mouse_move(a.dx, a.dy);
      break;
    case ActionKind::kWheel:
      keys_.turn_wheel(a.notches, machine.now());
      break;
    case ActionKind::kButton:
      machine.mouse_button(a.button, a.down);
      break;
    case ActionKind::kShot:
    case ActionKind::kState:
      // Names are matched to captures by order alone; at() throws if there are fewer names than
      // captures.
      capture_(machine, a.kind, script_.captures.at(next_capture_++));
      break;
  }
}

}  // namespace zeb4::host
