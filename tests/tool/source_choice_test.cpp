// Sources win over copies: of an item's several files, build reads the one
// changed since extract, extract's exact copy while none is, and refuses two
// it cannot tell apart.
#include "zeb4-tool/container/source_choice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "command_run.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {
namespace {

namespace fs = std::filesystem;
using SourceChoiceTest = test::ScratchTest;

void put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const std::vector<std::string_view> kText = {".bin", ".ans", ".txt"};

struct ChoiceCase {
  const char* what;
  bool manifest;
  std::vector<std::pair<const char*, const char*>> files;  // written after the manifest
  const char* chosen;                                      // or nullptr for an error
  const char* message;                                     // in the reason, or in the error
};

TEST_F(SourceChoiceTest, ChangedSourceWinsAndTwoUnknownAreRefused) {
  const std::vector<ChoiceCase> cases = {
      {"nothing edited", true, {}, "cover-1.bin", "exact copy"},
      {"edited .ans",
       true,
       {{"cover-1.ans", "ANSI, edited"}},
       "cover-1.ans",
       "changed since extract"},
      {"edited .bin",
       true,
       {{"cover-1.bin", "cells, edited"}},
       "cover-1.bin",
       "changed since extract"},
      {"added .txt", true, {{"cover-1.txt", "markup"}}, "cover-1.txt", "added since extract"},
      {"both edited",
       true,
       {{"cover-1.ans", "ANSI, edited"}, {"cover-1.txt", "markup"}},
       nullptr,
       "cover-1.ans and "},
      {"no manifest", false, {}, nullptr, "cover-1.bin and "},
  };
  for (const auto& c : cases) {
    const fs::path folder = root_ / c.what;
    fs::create_directories(folder);
    put(folder / "cover-1.bin", "cells");
    put(folder / "cover-1.ans", "ANSI");
    if (c.manifest) {
      put(folder / kManifestName,
          manifest_text({{"cover-1.bin", stamp_of(read_file(folder / "cover-1.bin"))},
                         {"cover-1.ans", stamp_of(read_file(folder / "cover-1.ans"))}}));
    }
    for (const auto& [name, text] : c.files) put(folder / name, text);
    const auto manifests = read_manifests({folder});
    if (c.chosen) {
      const auto choice = choose_source({folder}, manifests, "cover-1", kText);
      ASSERT_TRUE(choice) << c.what;
      EXPECT_EQ(choice->path.filename(), c.chosen) << c.what;
      EXPECT_NE(choice->why.find(c.message), std::string::npos) << c.what << ": " << choice->why;
    } else {
      try {
        choose_source({folder}, manifests, "cover-1", kText);
        ADD_FAILURE() << c.what << ": accepted";
      } catch (const ImportError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        // Both files are named, with their folder.
        EXPECT_NE(message.find(c.files.empty() ? "cover-1.ans" : "cover-1.txt"), std::string::npos)
            << message;
      }
    }
  }
}

TEST_F(SourceChoiceTest, OneSourceNeedsNoManifestAndAnEarlierFolderStillWins) {
  put(root_ / "cover-1.txt", "x");
  fs::create_directories(root_ / "later");
  put(root_ / "later" / "cover-1.bin", "y");
  const auto choice = choose_source({root_, root_ / "later"}, {}, "cover-1", kText);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, root_ / "cover-1.txt");
  EXPECT_TRUE(choice->why.empty());
  EXPECT_FALSE(choose_source({root_}, {}, "cover-2", kText));
}

TEST_F(SourceChoiceTest, ADamagedManifestIsRefusedWithItsLine) {
  put(root_ / kManifestName, "# comment\n0000abcd 12 cover-1.bin\nnot a line\n");
  try {
    read_manifests({root_});
    ADD_FAILURE() << "accepted";
  } catch (const ImportError& e) {
    EXPECT_NE(std::string(e.what()).find("extract.manifest:3: not a line"), std::string::npos)
        << e.what();
  }
}

// The whole way: an extracted folder whose .ans was edited builds the edit,
// and build says which file it read and why.
TEST_F(SourceChoiceTest, BuildOfAnExtractedFolderReadsTheEditedAnsi) {
  const fs::path out = root_ / "out";
  extract_container(test::fixture_container(), out);
  std::string ansi;
  {
    const Bytes bytes = read_file(out / "intro.ans");
    ansi.assign(bytes.begin(), bytes.end());
  }
  // Back to the top left, one bright yellow letter over the first cell.
  put(out / "intro.ans", ansi.substr(0, ansi.find('\x1a')) + "\x1b[H\x1b[1;33mE");
  const BuildResult result = build_container({out});
  ASSERT_TRUE(result.errors.empty()) << result.errors[0];
  const auto& intro = control::item(control::ItemKind::kArticle, "intro");
  EXPECT_EQ(result.container[intro.offset], 'E');
  EXPECT_EQ(result.container[intro.offset + 1], 0x0e);  // bold yellow
  bool said = false;
  for (const auto& note : result.notes)
    said = said || note.find("intro.ans: changed") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace zeb4::tool
