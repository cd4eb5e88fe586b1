// Input on the default magazine through the headless script, which goes
// through the same key feed as the window and the page: the wheel's notches
// (a notch moves a menu's bar one item and scrolls an article one text row,
// up as down), and keys typed faster than the magazine reads them, which
// all arrive, in order, each held as long as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "browser/article.h"
#include "host/common/key_feed.h"
#include "host/common/png_file.h"
#include "host/headless/headless_host.h"
#include "test_files.h"

namespace zeb4::host {
namespace {

// From the first picture to the main menu, at rest.
constexpr const char* kToMainMenu =
    "wait 2500\ntap Space\nwait 3000\ntap Space\nwait 3500\ntap Esc\nwait 1500\n";
// On into the cover story's first article, faded in and at rest.
constexpr const char* kToArticle = "tap Enter\nwait 1500\ntap Enter\nwait 2500\n";

class HeadlessInput : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto container = std::filesystem::path(ZEB4_BINARY_DIR) / "ZEB-4.EXE";
    if (!std::filesystem::exists(container)) GTEST_SKIP() << "the default magazine is not built";
    std::filesystem::copy_file(container, dir / "ZEB-4.EXE");
  }
  // Runs `script`, its shots and states written into the scratch folder.
  void run(const std::string& script) {
    std::istringstream lines(script);
    std::ofstream file(dir / "s.script");
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("shot ") || line.starts_with("state ")) {
        line.insert(line.find(' ') + 1, dir.path().string() + "/");
      }
      file << line << '\n';
    }
    file.close();
    HostOptions options;
    options.headless = true;
    options.dos_directory = dir.path();
    options.script = dir / "s.script";
    options.max_time_s = 60;
    ASSERT_EQ(run_headless(options), 0);  // the script has run to its end
  }
  // The article's scroll position in scan lines, from a `state` file.
  int scan_line(const std::string& state) {
    const std::string text = testing::read_text(dir / state);
    const auto number = [&](const std::string& key) {
      const size_t at = text.find("\"" + key + "\": ");
      EXPECT_NE(at, std::string::npos) << key;
      return at == std::string::npos ? 0 : std::stoi(text.substr(at + key.size() + 4));
    };
    constexpr int kFirstRowAddress = 80, kWordsPerRow = 80, kScanLinesPerRow = 16;
    return (number("start_address") - kFirstRowAddress) / kWordsPerRow * kScanLinesPerRow +
           number("preset_row_scan");
  }
  std::vector<uint32_t> pixels(const std::string& shot) { return read_png(dir / shot).rgb; }
  // The text memory of a `state` file.
  std::string text(const std::string& state) {
    const std::string json = testing::read_text(dir / state);
    const size_t at = json.find("\"text\": ");
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? "" : json.substr(at, json.find('\n', at) - at);
  }

  testing::ScratchDir dir;
};

// The host's wheel taps are timed for the article reader: a tap stays down
// for one text row's worth of passes, and the keyboard is looked at more
// often than a pass reads port 60h, so that no pass's read goes unseen.
TEST(WheelPace, TapsAreTimedForTheArticleReader) {
  EXPECT_EQ(KeyFeed::kWheelReads, browser::kRowScanLines);
  EXPECT_LT(KeyFeed::kPoll, browser::kScrollPassWaitUs * platform::kNanosPerMicro);
  EXPECT_LT(KeyFeed::kPoll, browser::kRunPassWaitUs * platform::kNanosPerMicro);
}

TEST_F(HeadlessInput, WheelInAnArticleANotchIsATextRowAndBackIsWhereItWas) {
  // Notches turned slowly and all at once alike.
  run(std::string(kToMainMenu) + kToArticle +
      "state 0.json\nshot 0.png\n"
      "wheel 1\nwait 100\nstate 1.json\n"
      "wheel 11\nwait 1000\nstate 12.json\n"
      "wheel -12\nwait 1000\nstate back.json\nshot back.png\n"
      "wheel 1\nwait 2\nwheel 1\nwait 2\nwheel 1\nwait 300\nstate 3.json\n"
      "wheel -3\nwait 300\nstate back3.json\n");
  const int top = scan_line("0.json");
  EXPECT_EQ(scan_line("1.json"), top + 16);
  EXPECT_EQ(scan_line("12.json"), top + 12 * 16);
  EXPECT_EQ(scan_line("back.json"), top);
  EXPECT_EQ(pixels("back.png"), pixels("0.png"));
  EXPECT_EQ(scan_line("3.json"), top + 3 * 16);
  EXPECT_EQ(scan_line("back3.json"), top);
}

TEST_F(HeadlessInput, WheelInAMenuANotchMovesTheBarOneItemAsTheArrowKeysDo) {
  run(std::string(kToMainMenu) +
      "shot start.png\n"
      "wheel 3\nwait 400\nshot wheel.png\n"
      "tap Up\nwait 100\ntap Up\nwait 100\ntap Up\nwait 200\nshot keys-up.png\n"
      "tap Down\nwait 100\ntap Down\nwait 100\ntap Down\nwait 200\nshot keys-down.png\n"
      "wheel -3\nwait 400\nshot back.png\n");
  EXPECT_NE(pixels("wheel.png"), pixels("start.png"));
  EXPECT_EQ(pixels("keys-up.png"), pixels("start.png"));
  EXPECT_EQ(pixels("keys-down.png"), pixels("wheel.png"));
  EXPECT_EQ(pixels("back.png"), pixels("start.png"));
}

// Taps of `key`, each held `hold` ms with `gap` ms between them.
std::string taps(const std::string& key, int count, int hold, int gap) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "press " + key + "\nwait " + std::to_string(hold) + "\nrelease " + key + "\nwait " +
           std::to_string(gap) + "\n";
  }
  return out;
}

TEST_F(HeadlessInput, KeysTypedFasterThanTheMenusReadAllArriveInOrder) {
  // Slowly, and then as quickly as a tool types: 25 ms apart in the main
  // menu (Down Down Enter opens the third section), 12 ms apart in it (ten
  // Downs move the bar ten items, into the second column).
  for (auto [hold, gap] : {std::pair{100, 300}, std::pair{1, 24}, std::pair{1, 11}}) {
    SCOPED_TRACE(gap);
    run(std::string(kToMainMenu) + taps("Down", 2, hold, gap) + taps("Enter", 1, hold, gap) +
        "wait 1500\nstate section-" + std::to_string(gap) + ".json\n" +
        taps("Down", 10, hold, gap) + "wait 500\nstate bar-" + std::to_string(gap) + ".json\n");
  }
  EXPECT_TRUE(text("section-24.json") == text("section-300.json"));
  EXPECT_TRUE(text("section-11.json") == text("section-300.json"));
  EXPECT_TRUE(text("bar-24.json") == text("bar-300.json"));
  EXPECT_TRUE(text("bar-11.json") == text("bar-300.json"));
  EXPECT_FALSE(text("bar-300.json") == text("section-300.json"));
}

TEST_F(HeadlessInput, AHoldOfAThirdOfASecondChangesTheSongOnce) {
  run(std::string(kToMainMenu) + "tap F1\nwait 1500\nstate options.json\n" +
      "tap Equals 300\nwait 2500\nstate one.json\ntap Equals 300\nwait 2500\nstate two.json\n");
  EXPECT_FALSE(text("one.json") == text("options.json"));
  EXPECT_FALSE(text("two.json") == text("one.json"));
  // Held for 550 ms, past the 500 ms typematic delay and before the next
  // repeat 92 ms later: one repeat, so twice.
  run(std::string(kToMainMenu) + "tap F1\nwait 1500\ntap Equals 550\nwait 2500\nstate held.json\n");
  EXPECT_TRUE(text("held.json") == text("two.json"));
}

}  // namespace
}  // namespace zeb4::host
