// The mouse wheel on the default magazine, through the headless script's
// `wheel` command, which makes the same taps as the window: a notch moves a
// menu's bar one item and scrolls an article one text row, up as down.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/png_file.h"
#include "host/program.h"
#include "test_files.h"

namespace zeb4::host {
namespace {

// From the first picture to the main menu, at rest.
constexpr const char* kToMainMenu =
    "wait 2500\ntap Space\nwait 3000\ntap Space\nwait 3500\ntap Esc\nwait 1500\n";
// On into the cover story's first article, faded in and at rest.
constexpr const char* kToArticle = "tap Enter\nwait 1500\ntap Enter\nwait 2500\n";

class Wheel : public ::testing::Test {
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

  testing::ScratchDir dir;
};

TEST_F(Wheel, InAnArticleANotchIsATextRowAndBackIsWhereItWas) {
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

TEST_F(Wheel, InAMenuANotchMovesTheBarOneItemAsTheArrowKeysDo) {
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

}  // namespace
}  // namespace zeb4::host
