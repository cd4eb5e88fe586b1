#include "host/window/window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/types.h"
#include "test_files.h"

namespace zeb4::host {
namespace {

using testing::ScratchDir;

void write_text(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Sets an environment variable for one test, as it was afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowSettings, SavedSettingsComeBackAndReplaceTheOldFile) {
  ScratchDir dir;
  const auto path = dir / "config" / "zeb4" / "window.conf";  // folders made as needed
  save_window_settings(path, WindowSettings{1280, 960, false});
  EXPECT_EQ(load_window_settings(path), (WindowSettings{1280, 960, false}));
  save_window_settings(path, WindowSettings{1920, 1080, true});
  EXPECT_EQ(load_window_settings(path), (WindowSettings{1920, 1080, true}));
  // Nothing is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
    ++files;
  }
  EXPECT_EQ(files, 1);
  // Comments, unknown keys and any order are fine.
  write_text(path, "# mine\nfullscreen no\ncolour blue\nheight 480\nwidth 640\n");
  EXPECT_EQ(load_window_settings(path), (WindowSettings{640, 480, false}));
}

TEST(WindowSettings, TheVolumeComesBackAndAnOlderFileHasNone) {
  ScratchDir dir;
  const auto path = dir / "window.conf";
  for (int volume : {0, 70, 100}) {
    save_window_settings(path, WindowSettings{1280, 960, false, volume});
    EXPECT_EQ(load_window_settings(path), (WindowSettings{1280, 960, false, volume}));
  }
  save_window_settings(path, WindowSettings{1280, 960, false});  // not known: not written
  EXPECT_EQ(testing::read_text(path).find("volume"), std::string::npos);
  write_text(path, "width 640\nheight 480\nfullscreen no\n");
  EXPECT_EQ(load_window_settings(path)->volume, -1);
}

TEST(WindowSettings, AMissingOrDamagedFileIsIgnored) {
  ScratchDir dir;
  const auto path = dir / "window.conf";
  EXPECT_FALSE(load_window_settings(path));
  const char* damaged[] = {
      "",
      "width 1280\nheight 960\n",                    // no full-screen state
      "width 1280\nheight 960\nfullscreen maybe\n",  // not yes or no
      "width 12x0\nheight 960\nfullscreen no\n",     // not a number
      "width 100\nheight 960\nfullscreen no\n",      // smaller than a window may be
      "width 1280\nheight 99999\nfullscreen no\n",   // larger than any screen
      "width -1280\nheight 960\nfullscreen no\n",
      "width\nheight 960\nfullscreen no\n",
      "width 1280\nheight 960\nfullscreen no\nvolume 101\n",  // above 100 %
      "width 1280\nheight 960\nfullscreen no\nvolume -5\n",
      "width 1280\nheight 960\nfullscreen no\nvolume loud\n",
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
  };
  for (const char* text : damaged) {
    write_text(path, text);
    EXPECT_FALSE(load_window_settings(path)) << text;
  }
  write_text(path, "width 1280\nheight 960\nfullscreen no\n" + std::string(5000, '#'));
  EXPECT_FALSE(load_window_settings(path));
  // A folder where the file should be: unreadable, and ignored too.
  std::filesystem::create_directories(dir / "folder.conf");
  EXPECT_FALSE(load_window_settings(dir / "folder.conf"));
}

TEST(WindowSettings, AFileThatCannotBeWrittenIsAnErrorThatSaysWhy) {
  ScratchDir dir;
  const std::string odd = "odd\x1b[2Jname";  // a terminal escape in a folder's name
  std::filesystem::create_directories(dir / odd);
  write_text(dir / odd / "plain", "a file, not a folder");
  std::string message;
  try {
    save_window_settings(dir / odd / "plain" / "window.conf", WindowSettings{640, 480, false});
  } catch (const platform::HostError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("odd\\x1b[2Jname/plain"), std::string::npos) << message;
  EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
  EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
}

TEST(WindowSettings, NeitherAFifoNorAPlantedLinkIsFollowed) {
  ScratchDir dir;
  const auto path = dir / "window.conf";
  const std::string good = "width 1280\nheight 960\nfullscreen no\n";
  // A FIFO is ignored at once, not waited on.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(load_window_settings(path));
  std::filesystem::remove(path);
  // A link at the file's name is neither read nor written through: the file
  // it points to keeps its bytes.
  write_text(dir / "target", good);
  std::filesystem::create_symlink(dir / "target", path);
  EXPECT_FALSE(load_window_settings(path));
  std::string message;
  try {
    save_window_settings(path, WindowSettings{800, 600, true});
  } catch (const platform::HostError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("window.conf: is a link"), std::string::npos) << message;
  EXPECT_EQ(testing::read_text(dir / "target"), good);
  // A save leaves the file alone in its folder: no temporary behind it.
  std::filesystem::remove(path);
  save_window_settings(path, WindowSettings{800, 600, true});
  EXPECT_EQ(load_window_settings(path), (WindowSettings{800, 600, true}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(WindowSettings, TheFileLivesInTheUsersConfigFolder) {
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
    ScopedEnv home("HOME", "/home/reader");
    EXPECT_EQ(window_settings_path(), "/tmp/cfg/zeb4/window.conf");
  }
  {
    // A relative XDG_CONFIG_HOME does not count.
    ScopedEnv config("XDG_CONFIG_HOME", "cfg");
    ScopedEnv home("HOME", "/home/reader");
    EXPECT_EQ(window_settings_path(), "/home/reader/.config/zeb4/window.conf");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(window_settings_path(), "");
  }
}

}  // namespace
}  // namespace zeb4::host
