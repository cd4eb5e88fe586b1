// One window for many runs: the authors' preview runs the magazine again
// after every change of its sources, in the same window and on the same
// audio device, and shows a text screen of its own (a build error) between
// runs. Each run has a machine and a window host of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/start_at.h"
#include "host/common/options.h"
#include "platform/machine.h"

namespace zeb4::control {
struct Magazine;
}

namespace zeb4::host {

// What the window shows next: the magazine from a folder, at an item, or,
// when `message` has lines, that text screen instead.
struct SessionRun {
  std::filesystem::path dos_directory;
  control::StartAt start;
  std::vector<std::string> message;  // at most 25 lines of 80 columns are shown
};

// How a run ended.
enum class RunEnd { kStopped, kMagazineEnded, kMagazineFailed };

struct SessionHooks {
  // The first run, and the run after one that ended (nothing ends the
  // session, which also ends when the window is closed).
  std::function<std::optional<SessionRun>(RunEnd)> next;
  // Polled on the machine's thread at least every kSessionPollMs: true stops
  // the run (its machine and magazine, null on a text screen of the
  // session's own, still there to be looked at), and `next` follows.
  std::function<bool(platform::Machine&, const control::Magazine*)> stop_now;
};

inline constexpr int kSessionPollMs = 20;

// Runs until the window is closed or `next` gives nothing; returns the exit
// status (0, or 2 for a host error, which throws platform::HostError).
int run_window_session(const HostOptions& options, const SessionHooks& hooks);

// Writes the lines as a text screen (mode 3, light grey on blue, a title bar)
// and waits for the host to stop the run.
void show_message_screen(platform::Machine& pc, const std::vector<std::string>& lines);

}  // namespace zeb4::host
