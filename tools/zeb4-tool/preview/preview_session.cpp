/*
 * Carries the preview from one save to the next run. rebuild_if_saved maps a batch of settled file
 * names to catalogue items, picks the place to start and leaves the built run in upcoming_, which
 * next hands out once the old run has stopped. shown_ holds the last container that built, and the
 * article on screen is recognised by comparing text memory with it, so that comparison has to come
 * before build_at replaces it. A failed build becomes a run that carries only message lines.
 */
#include "zeb4-tool/preview/preview_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "control/catalogue.h"
#include "control/magazine.h"
#include "control/start_at.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

namespace {

constexpr uint16_t kSplitScreenLine = 384;  // the article reader's status row starts here
constexpr uint16_t kFirstArticleCell = 80;  // text memory row 1, where an article starts
constexpr size_t kComparedRows = 4;         // enough to tell one article from another
constexpr size_t kMessageColumns = 78;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Lines of at most kMessageColumns, each error starting a new line.
std::vector<std::string> message_lines(const std::vector<std::string>& errors) {
  std::vector<std::string> lines = {" zeb4-tool preview: the build failed", ""};
  for (const auto& error : errors) {
    // An error of 200 characters becomes pieces of 78, 78 and 44; an empty error adds no line.
    for (size_t at = 0; at < error.size(); at += kMessageColumns) {
      std::string line = " ";
      line.append(error, at, kMessageColumns);
      lines.push_back(std::move(line));
    }
  }
  lines.push_back("");
  lines.push_back(" Fix the file and save it: the magazine comes back at it.");
  return lines;
}

host::SessionRun message_run(std::vector<std::string> lines) {
  host::SessionRun run;
  run.message = std::move(lines);
  return run;
}

}  // namespace

std::string item_of_file(const std::string& file_name) {
  // Cuts at the first dot, so "normal.offset" gives "normal", and a name that starts with a dot
  // gives an empty stem and no item.
  const std::string stem = file_name.substr(0, file_name.find('.'));
  if (stem.empty() || !control::find_item(stem)) return {};
  return stem;
}

std::optional<ArticlePlace> article_on_screen(const platform::Snapshot& screen,
                                              ByteView container) {
  // The size check keeps the catalogue offsets used below inside the container, and a start
  // address under 80 would make the row calculation negative.
  if (screen.mode != 3 || screen.line_compare != kSplitScreenLine ||
      container.size() != control::kContainerBytes || screen.start_address < kFirstArticleCell) {
    return std::nullopt;
  }
  const size_t compared = kComparedRows * control::kRowBytes;
  // Skips row 0 and compares from where the article starts in text memory, not from the visible
  // top, so scrolling doesn't affect the match.
  const uint8_t* shown = screen.text.data() + control::kRowBytes;
  for (const auto& row : control::kCatalogue) {
    // Articles shorter than the four compared rows are passed over, as the comparison would run on
    // into whatever follows them.
    if (row.kind != control::ItemKind::kArticle || row.length < compared) continue;
    if (std::memcmp(shown, container.data() + row.offset, compared) != 0) continue;
    // Cells become bytes, then rows: a start address of 880 gives (880 - 80) * 2 / 160 = row 10.
    const auto top = uint16_t((screen.start_address - kFirstArticleCell) * 2 / control::kRowBytes);
    return ArticlePlace{std::string(row.name), top};
  }
  return std::nullopt;
}

std::string start_item_after(const std::set<std::string>& changed,
                             const std::optional<ArticlePlace>& on_screen) {
  // The article being read wins over an earlier catalogue item saved in the same batch, so the
  // reader isn't moved away from it.
  if (on_screen && changed.contains(on_screen->name)) return on_screen->name;
  // The first that a screen shows, in catalogue order; a change only to what
  // no screen shows goes back to the main menu.
  for (const auto& row : control::kCatalogue) {
    if (changed.contains(std::string(row.name)) && control::start_at_item(row.name)) {
      return std::string(row.name);
    }
  }
  return "main-menu";
}

PreviewSession::PreviewSession(PreviewOptions options, SourceWatch& watch)
    : options_(std::move(options)), watch_(watch) {}

host::SessionRun PreviewSession::build_at(const std::string& item, uint16_t row) {
  BuildResult result = build_container(options_.folders);
  for (const auto& line : result.notes) std::printf("zeb4-tool preview: %s\n", line.c_str());
  // Returns before the file or shown_ is touched, so both still hold the last good build.
  if (!result.errors.empty()) {
    for (const auto& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
    std::fflush(stderr);
    return message_run(message_lines(result.errors));
  }
  // Has to precede the next line, which moves the container's bytes away.
  write_file_atomically(options_.magazine_folder / control::kContainerName, result.container);
  shown_ = std::move(result.container);
  host::SessionRun run;
  run.dos_directory = options_.magazine_folder;
  if (const auto start = control::start_at_item(item, row)) run.start = *start;
  // The reader's choices stay, unless the saved item is a song or a font.
  if (run.start.song_slot == 0 && !run.start.closing) run.start.song_slot = reader_song_;
  if (run.start.font_choice == 0) run.start.font_choice = reader_font_;
  // The saved item shows at once, without the reader's settling wait.
  run.start.path.no_settle_wait = true;
  return run;
}

std::optional<host::SessionRun> PreviewSession::next(host::RunEnd end) {
  // A run built by a save takes precedence over the reason the old one ended, and the exchange
  // empties upcoming_ so it is given out once.
  if (upcoming_) return std::exchange(upcoming_, std::nullopt);
  switch (end) {
    case host::RunEnd::kStopped:  // the first run
      return build_at(options_.start_item, 0);
    case host::RunEnd::kMagazineEnded:
      // The reader left through the closing run: the preview starts again.
      return build_at("main-menu", 0);
    case host::RunEnd::kMagazineFailed:
      return message_run({" zeb4-tool preview: the magazine stopped with a failure", "",
                          " Its message is in the terminal. Save a file to build again."});
  }
  return std::nullopt;
}

bool PreviewSession::rebuild_if_saved(platform::Machine& pc, const control::Magazine* magazine) {
  std::set<std::string> items;
  for (const auto& file : watch_.settled_changes()) {
    if (const std::string item = item_of_file(file); !item.empty()) items.insert(item);
  }
  // Files that belong to no item are dropped here without a build, since their batch has already
  // been taken from the watch.
  if (items.empty()) return false;
  const auto saved = watch_.first_change();
  // During the closing run the choices noted earlier are kept instead of being read again.
  if (magazine && magazine->program.state != control::RunState::kClosingRun) {
    reader_song_ = magazine->program.song_slot;
    reader_font_ = magazine->fonts.font_choice;
  }
  const auto place = article_on_screen(pc.snapshot(), shown_);
  std::string item = start_item_after(items, place);
  // After a failed build the fixed file's item is where the reader goes back.
  if (!failed_item_.empty() && !items.contains(item)) item = failed_item_;
  // The row carries over only when the run returns to the same article; another item starts at row
  // 0.
  const uint16_t row = place && place->name == item ? place->top_row : 0;
  upcoming_ = build_at(item, row);
  // An empty message means the build succeeded and clears the failed item; otherwise it is
  // remembered for the next save.
  failed_item_ = upcoming_->message.empty() ? std::string() : item;
  std::printf("zeb4-tool preview: %s saved, built in %.0f ms; at %s\n", item.c_str(),
              ms_since(saved), upcoming_->message.empty() ? item.c_str() : "the build's errors");
  std::fflush(stdout);
  return true;
}

}  // namespace zeb4::tool
