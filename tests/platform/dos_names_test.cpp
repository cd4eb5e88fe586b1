// Which host file a DOS name opens: the exact name, else the one
// case-insensitive match, else the first in byte order; found without
// listing the folder again until it changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"

namespace zeb4::platform {
namespace {

namespace fs = std::filesystem;

class DosNames : public ::testing::Test {
 protected:
  DosNames() {
    folder = fs::path(::testing::TempDir()) /
             ("zeb4_dos_names_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~DosNames() override { fs::remove_all(folder); }
  void make(const std::string& name) { std::ofstream(folder / name) << name; }
  std::string opened(const DosFiles& files, const std::string& name) {
    const auto path = files.resolve(name);
    return path ? path->filename().string() : "(none)";
  }
  fs::path folder;
};

TEST_F(DosNames, ExactNameThenTheOneMatchThenTheFirstInByteOrder) {
  const struct {
    std::vector<std::string> files;
    const char* asked;
    const char* opened;
  } kCases[] = {
      {{"zeb-4.exe", "ZEB-4.EXE"}, "ZEB-4.EXE", "ZEB-4.EXE"},
      {{"ZEB-4.EXE", "zeb-4.exe"}, "zeb-4.exe", "zeb-4.exe"},
      {{"Zeb-4.exe"}, "ZEB-4.EXE", "Zeb-4.exe"},
      {{"song.MOD", "Song.mod", "SONG.mod"}, "song.mod", "SONG.mod"},
      {{"zeb-4.exe", "Zeb-4.Exe"}, "ZEB-4.EXE", "Zeb-4.Exe"},
      {{"other.exe"}, "ZEB-4.EXE", "(none)"},
  };
  for (const auto& c : kCases) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& file : c.files) make(file);
    DosFiles files(folder);
    EXPECT_EQ(opened(files, c.asked), c.opened) << c.asked;
  }
}

TEST_F(DosNames, AFolderOfTheNameIsSkipped) {
  fs::create_directories(folder / "ZEB-4.EXE");
  make("zeb-4.exe");
  DosFiles files(folder);
  EXPECT_EQ(opened(files, "ZEB-4.EXE"), "zeb-4.exe");
}

TEST_F(DosNames, TheListingIsKeptUntilTheFolderChanges) {
  make("Zeb-4.exe");
  // Far from its last change, the folder's listing can be trusted.
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(folder, long_ago);
  DosFiles files(folder);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(opened(files, "ZEB-4.EXE"), "Zeb-4.exe");
  EXPECT_EQ(files.listings(), 1);
  // An exact name needs no listing at all.
  make("exact.txt");
  fs::last_write_time(folder, long_ago);
  EXPECT_EQ(opened(files, "exact.txt"), "exact.txt");
  EXPECT_EQ(files.listings(), 1);
  // A new file changes the folder: it is listed again and the file found.
  make("Song.MOD");
  EXPECT_EQ(opened(files, "song.mod"), "Song.MOD");
  EXPECT_EQ(files.listings(), 2);
  // A file removed since the listing is not opened.
  fs::remove(folder / "Song.MOD");
  fs::last_write_time(folder, long_ago);
  EXPECT_EQ(opened(files, "song.mod"), "(none)");
}

}  // namespace
}  // namespace zeb4::platform
