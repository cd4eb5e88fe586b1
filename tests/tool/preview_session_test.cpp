// Where the preview goes back after a save: the files' items, the article on
// the screen and its row, and the item chosen.
#include "zeb4-tool/preview/preview_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "command_run.h"
#include "control/magazine.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"

namespace zeb4::tool {
namespace {

TEST(PreviewSession, FilesBelongToTheirItems) {
  const std::pair<const char*, const char*> cases[] = {
      {"cover-1.txt", "cover-1"},  {"normal.psf.gz", "normal"},
      {"small.offset", "small"},   {"shot-8.png", "shot-8"},
      {"cover-1.txt~", "cover-1"}, {".cover-1.txt.swp", ""},
      {"extract.manifest", ""},    {"4913", ""},
      {"cover-9.txt", ""},
  };
  for (const auto& [file, item] : cases) EXPECT_EQ(item_of_file(file), item) << file;
}

TEST(PreviewSession, TheArticleOnScreenIsFoundWithItsRow) {
  const Bytes& container = test::fixture_container();
  const auto& row = control::item(control::ItemKind::kArticle, "reviews-4");
  platform::Snapshot screen;
  screen.mode = 3;
  screen.line_compare = 384;
  screen.start_address = 80 + 7 * 80;  // row 7 at the top
  screen.text.assign(32 * 1024, 0);
  std::memcpy(screen.text.data() + 160, container.data() + row.offset, 28'000 - 160);
  const auto place = article_on_screen(screen, container);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->name, "reviews-4");
  EXPECT_EQ(place->top_row, 7);

  screen.line_compare = 0x3ff;  // a menu or a text screen: no status row
  EXPECT_FALSE(article_on_screen(screen, container));
}

TEST(PreviewSession, TheWindowGoesBackToTheItemThatChanged) {
  const ArticlePlace reading{"cover-3", 40};
  struct Case {
    std::set<std::string> changed;
    std::optional<ArticlePlace> on_screen;
    const char* start;
  } cases[] = {
      {{"cover-3"}, reading, "cover-3"},
      {{"shot-2", "cover-3"}, reading, "cover-3"},  // the one being read wins
      {{"shot-2", "song-4"}, reading, "song-4"},    // the first in the catalogue
      {{"normal"}, std::nullopt, "normal"},
      {{"unused"}, reading, "main-menu"},  // no screen shows it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(start_item_after(c.changed, c.on_screen), c.start) << *c.changed.begin();
  }
}

}  // namespace
}  // namespace zeb4::tool

namespace zeb4::tool {
namespace {

using PreviewRebuild = test::ScratchTest;

// Saves in a watched folder until the session rebuilds, as the window's
// poll would; the machine only shows what is on screen.
bool rebuilt_after(PreviewSession& session, platform::Machine& pc,
                   const control::Magazine* magazine = nullptr) {
  for (int i = 0; i < 200; ++i) {
    if (session.rebuild_if_saved(pc, magazine)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void save(const std::filesystem::path& path, const std::string& text) {
  // As editors save: a temporary renamed over the file.
  write_file(path.string() + ".tmp", Bytes(text.begin(), text.end()));
  std::filesystem::rename(path.string() + ".tmp", path);
}

TEST_F(PreviewRebuild, ASaveRebuildsAtItsItemAndABrokenFileShowsItsLine) {
  const auto src = root_ / "src";
  extract_container(test::fixture_container(), src);
  PreviewOptions options{{src}, root_ / "magazine", "shot-1"};
  std::filesystem::create_directories(options.magazine_folder);
  SourceWatch watch(options.folders);
  PreviewSession session(options, watch);
  platform::Machine pc;

  const auto first = session.next(host::RunEnd::kStopped);
  ASSERT_TRUE(first && first->message.empty());
  EXPECT_EQ(first->start.path.selections[0], 7);  // Screen Shots, item 1
  EXPECT_TRUE(std::filesystem::exists(options.magazine_folder / "ZEB-4.EXE"));
  EXPECT_FALSE(session.rebuild_if_saved(pc)) << "nothing saved yet";

  // The reader had chosen song 5 and the Normal font in Options: they stay.
  control::Magazine reading(pc);
  reading.program.song_slot = 5;
  reading.fonts.font_choice = 1;
  save(src / "cover-4.txt", "A new fourth cover story.\n");
  ASSERT_TRUE(rebuilt_after(session, pc, &reading));
  auto run = session.next(host::RunEnd::kStopped);
  ASSERT_TRUE(run && run->message.empty());
  EXPECT_EQ(run->start.path.selections[0], 1);  // Cover Story
  EXPECT_EQ(run->start.path.selections[1], 4);
  EXPECT_TRUE(run->start.path.no_settle_wait);
  EXPECT_EQ(run->start.song_slot, 5);
  EXPECT_EQ(run->start.font_choice, 1);

  // A saved song is the one that plays, whatever the reader chose.
  const Bytes song = read_file(src / "song-1.mod");
  save(src / "song-3.mod", std::string(song.begin(), song.end()));
  ASSERT_TRUE(rebuilt_after(session, pc, &reading));
  run = session.next(host::RunEnd::kStopped);
  ASSERT_TRUE(run && run->message.empty());
  EXPECT_EQ(run->start.song_slot, 3);
  EXPECT_TRUE(run->start.path.options);
  EXPECT_EQ(run->start.font_choice, 1);

  save(src / "cover-4.txt", "Fine.\n\n@centre x\n");
  ASSERT_TRUE(rebuilt_after(session, pc));
  run = session.next(host::RunEnd::kStopped);
  ASSERT_TRUE(run && !run->message.empty());
  std::string screen;
  for (const auto& line : run->message) screen += line + "\n";
  EXPECT_NE(screen.find("cover-4.txt:3: unknown directive @centre"), std::string::npos) << screen;

  // A file of no item (an editor's swap file) rebuilds nothing.
  save(src / ".cover-4.txt.swp", "x");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(session.rebuild_if_saved(pc));
}

}  // namespace
}  // namespace zeb4::tool
