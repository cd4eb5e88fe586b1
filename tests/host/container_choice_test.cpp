#include "host/common/container_choice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_files.h"

namespace zeb4::host {
namespace {

using testing::ScratchDir;

// An installed tree (bin/zeb4, share/zeb4/ZEB-4.EXE) and a folder to read in.
struct Trees {
  Trees() {
    std::filesystem::create_directories(dir / "tree/bin");
    std::filesystem::create_directories(dir / "tree/share/zeb4");
    std::filesystem::create_directories(dir / "here");
    std::filesystem::create_directories(dir / "elsewhere");
    std::ofstream(dir / "tree/share/zeb4/ZEB-4.EXE") << "installed";
  }
  HostOptions in(const std::string& folder) const {
    HostOptions o;
    o.dos_directory = dir / folder;
    return o;
  }
  std::filesystem::path executable() const { return dir / "tree/bin/zeb4"; }
  ScratchDir dir;
};

TEST(ContainerChoice, TheGivenFileThenTheFoldersThenTheInstalledOne) {
  Trees t;
  const auto installed = t.dir / "tree/share/zeb4/ZEB-4.EXE";
  // Nothing here: the installed default, found from the executable.
  EXPECT_EQ(choose_container(t.in("here"), t.executable()), installed);
  // No executable known: none.
  EXPECT_EQ(choose_container(t.in("here"), {}), std::nullopt);
  // The folder's own, whatever its case.
  std::ofstream(t.dir / "here/zeb-4.exe") << "here";
  EXPECT_EQ(choose_container(t.in("here"), t.executable()), t.dir / "here/zeb-4.exe");
  // A file by its path wins over both.
  std::ofstream(t.dir / "issue4.exe") << "issue 4";
  HostOptions given = t.in("here");
  given.container = t.dir / "issue4.exe";
  EXPECT_EQ(choose_container(given, t.executable()), t.dir / "issue4.exe");
  // A folder named with --dir that holds none: none, not the installed one.
  HostOptions named = t.in("elsewhere");
  named.dos_directory_given = true;
  EXPECT_EQ(choose_container(named, t.executable()), std::nullopt);
}

TEST(ContainerChoice, AGivenFileThatIsNotThereIsAHostError) {
  Trees t;
  for (const char* name : {"none.exe", "here"}) {  // missing, and a folder
    HostOptions o = t.in("here");
    o.container = t.dir / name;
    EXPECT_THROW(choose_container(o, t.executable()), platform::HostError) << name;
  }
}

}  // namespace
}  // namespace zeb4::host
