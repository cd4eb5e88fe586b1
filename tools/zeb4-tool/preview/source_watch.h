// The content folders watched for saved files (inotify), read without
// blocking: changes come out as one batch once the folders have been quiet
// for the debounce, so an editor's save in several steps (a temporary, a
// rename, an attribute change) is one rebuild.
#pragma once

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace zeb4::tool {

class SourceWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDebounce{40};

  // Throws ImportError naming a folder that cannot be watched.
  explicit SourceWatch(const std::vector<std::filesystem::path>& folders);
  ~SourceWatch();
  SourceWatch(const SourceWatch&) = delete;
  SourceWatch& operator=(const SourceWatch&) = delete;

  // The names of the files written, moved in or removed since the last
  // batch, once none has changed for the debounce; empty before that. Also
  // when the batch came: the save a rebuild is timed from.
  std::set<std::string> settled_changes(Clock::time_point now = Clock::now());
  Clock::time_point first_change() const { return first_event_; }

 private:
  void drain();

  int fd_ = -1;
  std::set<std::string> pending_;
  Clock::time_point first_event_{}, last_event_{};
};

}  // namespace zeb4::tool
