// zeb4-tool web: the site folder it writes from a container and a web
// edition, and what it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "command_run.h"
#include "file_size_limit.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/common/file_io.h"

namespace zeb4::tool {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string err;
};

// GoogleTest allows one capture of a stream at a time, so both are ended before returning, with
// stdout's text dropped; the next run can then start its own.
Result run_web(const std::vector<std::string>& args) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Result r;
  r.status = web_command().run(args);
  testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

std::string text_of(const fs::path& path) {
  Bytes bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

void write_text(const fs::path& path, const std::string& text) {
  write_file(path, Bytes(text.begin(), text.end()));
}

// Each test gets its own folder with a complete edition and the fixture container. site_ is only a
// path: the command has to create it, and a test of a refusal can check that it did not.
class WebCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folders; the
    // test name does so within one process.
    root_ = fs::temp_directory_path() /
            ("zeb4-web-test-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    edition_ = root_ / "edition";
    container_ = root_ / "magazine.exe";
    site_ = root_ / "site";
    fs::create_directories(edition_);
    write_text(edition_ / "index.html", "<title>@TITLE@</title><body>page</body>");
    // With index.html these make up the edition; each file's text holds its own name, so two files
    // swapped on the way would show.
    for (const char* name : {"zeb4-page.js", "zeb4-audio.js", "zeb4.js", "zeb4.wasm"}) {
      write_text(edition_ / name, std::string("contents of ") + name);
    }
    write_file(container_, test::fixture_container());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path edition_, container_, site_;
};

TEST_F(WebCommandTest, WritesThePageTheEditionAndTheContainerLeavingOtherFilesAlone) {
  fs::create_directories(site_);
  write_text(site_ / "notes.txt", "the author's own file");
  write_text(site_ / "index.html", "an older page");

  // The title holds an ampersand, an apostrophe, angle brackets and double quotes, each of which
  // must reach the page as an entity, so that the b tag is shown as text.
  Result r = run_web({container_.string(), "-o", site_.string(), "--title",
                      "Tom & Jerry's <b>\"best\"</b>", "--from", edition_.string()});

  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(text_of(site_ / "index.html"),
            "<title>Tom &amp; Jerry&#39;s &lt;b&gt;&quot;best&quot;&lt;/b&gt;</title>"
            "<body>page</body>");
  for (const char* name : {"zeb4-page.js", "zeb4-audio.js", "zeb4.js", "zeb4.wasm"}) {
    EXPECT_EQ(text_of(site_ / name), std::string("contents of ") + name) << name;
  }
  // The site gets the container as ZEB-4.EXE, whatever its file was called; here it was
  // magazine.exe.
  EXPECT_EQ(read_file(site_ / "ZEB-4.EXE"), test::fixture_container());
  EXPECT_EQ(text_of(site_ / "notes.txt"), "the author's own file");
}

TEST_F(WebCommandTest, TheTitleIsZeb4UnlessGiven) {
  ASSERT_EQ(
      run_web({container_.string(), "-o", site_.string(), "--from", edition_.string()}).status, 0);
  EXPECT_EQ(text_of(site_ / "index.html"), "<title>ZEB-4</title><body>page</body>");
}

TEST_F(WebCommandTest, RefusesAnIncompleteEditionAndAMissingContainerInOneLine) {
  fs::remove(edition_ / "zeb4.wasm");
  Result no_wasm =
      run_web({container_.string(), "-o", site_.string(), "--from", edition_.string()});
  EXPECT_EQ(no_wasm.status, 1);
  EXPECT_NE(no_wasm.err.find("is not a web edition"), std::string::npos) << no_wasm.err;
  // The first newline is also the last character: exactly one line.
  EXPECT_EQ(no_wasm.err.find('\n'), no_wasm.err.size() - 1) << no_wasm.err;
  EXPECT_FALSE(fs::exists(site_));

  // With the edition complete again, only the container can be the reason for the refusal.
  write_text(edition_ / "zeb4.wasm", "wasm");
  Result no_container =
      run_web({(root_ / "none.exe").string(), "-o", site_.string(), "--from", edition_.string()});
  EXPECT_EQ(no_container.status, 1);
  EXPECT_NE(no_container.err.find("none.exe"), std::string::npos) << no_container.err;
}

TEST_F(WebCommandTest, NeverWritesIntoItsOwnEditionNorPublishesWhatIsNoContainer) {
  fs::create_symlink(edition_, root_ / "link");
  const std::string page = text_of(edition_ / "index.html");
  // One folder under three spellings: comparing the paths as text would miss the link and the one
  // through the parent folder.
  for (const fs::path& into : {edition_, root_ / "link", edition_ / ".." / "edition"}) {
    Result r = run_web({container_.string(), "-o", into.string(), "--from", edition_.string()});
    EXPECT_EQ(r.status, 1) << into;
    EXPECT_NE(r.err.find("is the web edition's own folder"), std::string::npos) << r.err;
  }
  EXPECT_EQ(text_of(edition_ / "index.html"), page);
  EXPECT_FALSE(fs::exists(edition_ / "ZEB-4.EXE"));

  // A file that is no container: refused as check refuses it, nothing written.
  write_text(root_ / "notes.txt", "not a magazine");
  Result r =
      run_web({(root_ / "notes.txt").string(), "-o", site_.string(), "--from", edition_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the file is 14 bytes, a container is 4,790,728"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("is no container the magazine reads"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(site_));
}

// The limit of 1,048,576 bytes lets the small edition files through and stops the 4,790,728 byte
// container, so the failure comes late in the job. The old site survives only if no file is
// replaced before all are written.
TEST_F(WebCommandTest, AFailedPublishKeepsTheEarlierSiteWhole) {
  fs::create_directories(site_);
  for (const char* name : {"index.html", "zeb4.js", "ZEB-4.EXE"}) write_text(site_ / name, "old");
  // Declared outside the block so that the limit is gone before the results are checked.
  Result r;
  {
    // The container, written last, no longer fits on the disk.
    const scratch::FileSizeLimit limit(1 << 20);
    r = run_web({container_.string(), "-o", site_.string(), "--from", edition_.string()});
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ZEB-4.EXE: cannot write: File too large"), std::string::npos) << r.err;
  for (const char* name : {"index.html", "zeb4.js", "ZEB-4.EXE"}) {
    EXPECT_EQ(text_of(site_ / name), "old") << name;
  }
  // Three of the edition's files, zeb4.wasm among them, were not in the old site, so they must not
  // appear after the failure either.
  EXPECT_EQ(std::distance(fs::directory_iterator(site_), {}), 3) << "a temporary or new file left";
}

TEST_F(WebCommandTest, NamesInMessagesAreEscaped) {
  Result r = run_web({container_.string(), "-o", site_.string(), "--from",
                      (root_ / "ed\x1b[31m\nition").string()});
  EXPECT_EQ(r.status, 1);
  // ESC and the newline come out as visible backslash sequences, so the message stays on one line
  // and cannot recolour the terminal.
  EXPECT_NE(r.err.find("ed\\x1b[31m\\nition is not a web edition"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
}

TEST_F(WebCommandTest, UsageErrors) {
  // In turn: no -o, no container, -o without its value, an unknown option, two containers. Bad
  // arguments give 2, a refused job 1.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {container_.string()},
           {"-o", site_.string()},
           {container_.string(), "-o"},
           {container_.string(), "-o", site_.string(), "--frobnicate"},
           {container_.string(), container_.string(), "-o", site_.string()}}) {
    EXPECT_EQ(run_web(args).status, 2) << args.size();
  }
}

}  // namespace
}  // namespace zeb4::tool
