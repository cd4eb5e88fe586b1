// The headless input and capture script.
//
// One command per line, '#' starts a comment. The whole script is parsed
// before the run into actions at machine times: `wait MS` moves the time on,
// `tap KEY [MS]` becomes a press now and a release MS later. The parsed form
// is compact (24 bytes an action, file names kept once), so that even a
// script of millions of lines takes a few times its own size.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/key_names.h"
#include "platform/types.h"

namespace zeb4::host {

enum class ActionKind : uint8_t { kPress, kRelease, kMouse, kWheel, kButton, kShot, kState };

struct ScriptAction {
  platform::Nanos at = 0;  // machine time
  int32_t line = 0;        // where it came from, for messages
  ActionKind kind = ActionKind::kPress;
  KeyCode key;             // kPress, kRelease
  uint8_t button = 0;      // kButton: 0 left, 1 right
  int16_t notches = 0;     // kWheel: positive toward the user (down)
  bool down = false;       // kButton
  int16_t dx = 0, dy = 0;  // kMouse, in mickeys
};

struct Script {
  // In order, times never decreasing. A deque grows without copying, so a
  // long script never holds its actions twice.
  std::deque<ScriptAction> actions;
  // The file of every kShot and kState action, in the order of those actions.
  std::vector<std::string> captures;
  platform::Nanos end = 0;  // time after the last command
};

inline constexpr int kDefaultTapMs = 40;
// The longest run a script may describe, and the largest --max-time: far
// beyond any real run, and far below where nanoseconds overflow.
inline constexpr int64_t kLongestRunSeconds = 1'000'000'000;
// Scripts are read whole; none needs to be larger.
inline constexpr uint64_t kLargestScriptBytes = 1ull << 30;

// One script command as the README lists it.
struct ScriptCommand {
  std::string_view name;       // "tap"
  std::string_view arguments;  // "KEY [MS]"
  std::string_view help;
};

// Every command the parser knows.
std::vector<ScriptCommand> script_commands();

// Throws platform::HostError "NAME line N: ..." for the first bad line.
Script parse_script(std::string_view text, std::string_view name);
Script load_script(const std::filesystem::path& path);

}  // namespace zeb4::host
