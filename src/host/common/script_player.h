// Plays a parsed script against a machine: input actions go to the machine
// as they come due, keys and the wheel's notches through the same key feed
// as the window's; captures (`shot`, `state`) go to the host with their names, and the
// host decides where a picture or a state ends up (a file headless, the page
// in a browser).
#pragma once

#include <functional>
#include <string>

#include "host/common/key_feed.h"
#include "host/common/script.h"
#include "platform/machine.h"

namespace zeb4::host {

class ScriptPlayer {
 public:
  using Capture = std::function<void(platform::Machine&, ActionKind kind, const std::string& name)>;

  ScriptPlayer(Script script, Capture capture);

  // Machine time of the next action or key hand-over (kNever once all have run).
  platform::Nanos next_time() const;
  // Runs every action due at machine time `now` and before `limit`.
  void run_due(platform::Machine& machine, platform::Nanos now, platform::Nanos limit);
  size_t actions_done() const { return next_; }
  bool finished() const { return next_ == script_.actions.size(); }
  const Script& script() const { return script_; }

 private:
  void run_action(platform::Machine& machine, const ScriptAction& a);

  Script script_;
  Capture capture_;
  size_t next_ = 0;
  size_t next_capture_ = 0;  // index into script_.captures
  KeyFeed keys_;
  const platform::Machine* keyboard_owner_ = nullptr;  // the machine keys_ feeds
};

}  // namespace zeb4::host
