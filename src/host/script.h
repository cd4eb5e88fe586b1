// The headless input and capture script.
//
// One command per line, '#' starts a comment. The whole script is parsed
// before the run into actions at machine times: `wait MS` moves the time on,
// `tap KEY [MS]` becomes a press now and a release MS later.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_names.h"
#include "platform/types.h"

namespace zeb4::host {

enum class ActionKind { kPress, kRelease, kMouse, kWheel, kButton, kShot, kState };

struct ScriptAction {
  ActionKind kind = ActionKind::kPress;
  platform::Nanos at = 0;  // machine time
  int line = 0;            // where it came from, for messages
  KeyCode key;             // kPress, kRelease
  int dx = 0, dy = 0;      // kMouse, in mickeys
  int notches = 0;         // kWheel: positive toward the user (down)
  int button = 0;          // kButton: 0 left, 1 right
  bool down = false;       // kButton
  std::string path;        // kShot, kState
};

struct Script {
  std::vector<ScriptAction> actions;  // in order, times never decreasing
  platform::Nanos end = 0;            // time after the last command
};

inline constexpr int kDefaultTapMs = 40;

// Throws platform::HostError "NAME line N: ..." for the first bad line.
Script parse_script(std::string_view text, std::string_view name);
Script load_script(const std::filesystem::path& path);

}  // namespace zeb4::host
