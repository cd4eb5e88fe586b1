// zeb4-tool names: what the content build asks for the pictures it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "command_run.h"

namespace zeb4::tool {
namespace {

TEST(NamesCommand, ListsTheItemsOfOneKindOrAllInContainerOrder) {
  std::string out;
  ASSERT_EQ(test::run(names_command(), {"picture"}, &out), 0);
  EXPECT_EQ(out,
            "intro-1\nintro-2\nclosing\nshot-1\nshot-2\nshot-3\nshot-4\nshot-5\nshot-6\nshot-7\n"
            "shot-8\n");
  // The kind is one argument with a space in it, though the item it lists is spelled with a
  // hyphen.
  ASSERT_EQ(test::run(names_command(), {"blank row"}, &out), 0);
  EXPECT_EQ(out, "blank-row\n");
  ASSERT_EQ(test::run(names_command(), {}, &out), 0);
  // Fourteen characters are exactly the first two lines of seven, so the songs come first; the
  // newline count then covers the whole list and changes with any item added or removed.
  EXPECT_EQ(out.substr(0, 14), "song-1\nsong-2\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 76);
}

TEST(NamesCommand, AnUnknownKindOrTwoWordsAreUsageErrors) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(test::run(names_command(), {"pictures"}), 2);
  EXPECT_EQ(test::run(names_command(), {"picture", "font"}), 2);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("no kind of that name"), std::string::npos) << errors;
}

}  // namespace
}  // namespace zeb4::tool
