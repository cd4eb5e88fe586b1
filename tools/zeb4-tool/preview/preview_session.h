// What the preview shows from one save to the next: it builds the folders,
// writes the container where the magazine opens it, and chooses where the
// next run starts (the item that changed; an article the reader was in at
// the row they were at), or the text screen of a failed build.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/window/sdl_window_session.h"
#include "platform/machine.h"
#include "zeb4-tool/common/bytes.h"
#include "zeb4-tool/preview/source_watch.h"

namespace zeb4::tool {

struct PreviewOptions {
  std::vector<std::filesystem::path> folders;
  std::filesystem::path magazine_folder;  // where ZEB-4.EXE is written
  std::string start_item;                 // empty: the intro
};

// The catalogue item a content file belongs to ("cover-1.txt", "normal.offset"),
// or empty for a file that is none (an editor's backup, a swap file).
std::string item_of_file(const std::string& file_name);

// The article the screen shows and its top row, read from the machine: the
// text below the status row is compared with the container's articles.
struct ArticlePlace {
  std::string name;
  uint16_t top_row = 0;
};
std::optional<ArticlePlace> article_on_screen(const platform::Snapshot& screen, ByteView container);

// Where the run after a save of `changed` starts, given what is on screen.
std::string start_item_after(const std::set<std::string>& changed,
                             const std::optional<ArticlePlace>& on_screen);

class PreviewSession {
 public:
  PreviewSession(PreviewOptions options, SourceWatch& watch);

  // The first run, and the run after one that ended.
  std::optional<host::SessionRun> next(host::RunEnd end);
  // On the machine's thread: after a save, builds again and returns true
  // (the run stops and next() gives the new one). The reader's song and font
  // in `magazine` (when it runs) carry over to the next run.
  bool rebuild_if_saved(platform::Machine& pc, const control::Magazine* magazine = nullptr);

 private:
  // Builds and gives the run at `item` (at `row` when an article), or the
  // screen of the build's errors.
  host::SessionRun build_at(const std::string& item, uint16_t row);

  PreviewOptions options_;
  SourceWatch& watch_;
  Bytes shown_;  // the container the window runs
  std::optional<host::SessionRun> upcoming_;
  std::string failed_item_;                    // the item of the last failed build's save
  uint8_t reader_song_ = 0, reader_font_ = 0;  // as chosen in Options; 0: the first run's
};

}  // namespace zeb4::tool
