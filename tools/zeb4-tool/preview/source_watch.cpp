/*
 * Gathers inotify events into a set of file names and releases them together after a quiet spell.
 * settled_changes drains the descriptor first, then compares the time of the newest event with the
 * debounce, so repeated events for one file merge into one name.
 */
#include "zeb4-tool/preview/source_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "io/printable.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

namespace {

// A save: written and closed, moved in (an editor's rename), made, removed.
constexpr uint32_t kSaveEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;

}  // namespace

SourceWatch::SourceWatch(const std::vector<std::filesystem::path>& folders) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw ImportError(std::string("cannot watch the folders: ") + std::strerror(errno));
  for (const auto& folder : folders) {
    if (inotify_add_watch(fd_, folder.c_str(), kSaveEvents | IN_ONLYDIR) < 0) {
      // Saved first because close may change errno; the destructor doesn't run when a constructor
      // throws, so the descriptor is closed here.
      const int error = errno;
      ::close(fd_);
      throw ImportError(io::printable_name(folder.string()) +
                        ": cannot watch: " + std::strerror(error));
    }
  }
}

SourceWatch::~SourceWatch() {
  ::close(fd_);
}

void SourceWatch::drain() {
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) return;  // EAGAIN: nothing more now
    const auto now = Clock::now();
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events without a name concern the watched folder itself and don't count as a change.
      if (event->len > 0) {
        if (pending_.empty()) first_event_ = now;
        pending_.insert(event->name);
        last_event_ = now;
      }
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
}

std::set<std::string> SourceWatch::settled_changes(Clock::time_point now) {
  drain();
  // Each event restarts the wait: with events at 0 and 30 ms, nothing is released before 70 ms.
  if (pending_.empty() || now - last_event_ < kDebounce) return {};
  return std::exchange(pending_, {});
}

}  // namespace zeb4::tool
