// The offsets the magazine's operations use, as derived from the catalogue's
// rows, are the container's fixed places.
#include "control/catalogue.h"

#include <gtest/gtest.h>

namespace zeb4::test {
namespace {

using namespace control;

// Checks the catalogue's constants and rows without a machine. Literal numbers pin the offsets, so
// a row whose length changes by accident is noticed; for example, the first intro picture takes
// 1,702,088 - 1,394,888 = 307,200 bytes. The rows are then walked from the program's end to the
// container's end.
TEST(Catalogue, OffsetsOfTheOperationsAreTheFixedPlaces) {
  EXPECT_EQ(kProgramBytes, 45'428u);
  EXPECT_EQ(kContainerBytes, 4'790'728u);
  EXPECT_EQ(kSongOffsets,
            (std::array<uint32_t, 7>{45'428, 70'492, 120'492, 195'604, 294'908, 413'780, 554'028}));
  EXPECT_EQ(kIntroArticleOffset, 738'248u);
  EXPECT_EQ(kIntroArticleLength, 11'680u);
  EXPECT_EQ(kClosingTextOffset, 1'334'728u);
  EXPECT_EQ(kClosingTextLength, 20'000u);
  EXPECT_EQ(kMainMenuScreen, 1'354'888u);
  EXPECT_EQ(kOptionsScreen, 1'390'888u);
  EXPECT_EQ(kIntroPicture1, 1'394'888u);
  EXPECT_EQ(kIntroPalette1, 1'702'088u);
  EXPECT_EQ(kIntroPicture2, 1'702'856u);
  EXPECT_EQ(kIntroPalette2, 2'010'056u);
  EXPECT_EQ(kClosingPicture, 2'010'824u);
  EXPECT_EQ(kClosingPalette, 2'318'024u);
  EXPECT_EQ(kScreenShotPictures.front(), 2'318'792u);
  EXPECT_EQ(kScreenShotPictures.back(), 4'474'568u);
  EXPECT_EQ(kNormalFontOffset, 4'782'536u);
  EXPECT_EQ(kSmallFontOffset, 4'786'632u);
}

TEST(Catalogue, ByteCountsInMessagesAreGroupedByThrees) {
  EXPECT_EQ(kContainerBytesText, "4,790,728");
  // 999 and 1,000 lie on either side of the first comma, and the last value is the largest 32-bit
  // number, which needs three commas.
  for (auto [n, text] : {std::pair{0u, "0"}, std::pair{999u, "999"}, std::pair{1'000u, "1,000"},
                         std::pair{4'294'967'295u, "4,294,967,295"}}) {
    EXPECT_EQ(std::string_view(grouped_digits(n).data()), text) << n;
  }
}

TEST(Catalogue, RowsTileTheContainerWithoutAGap) {
  uint32_t next = kProgramBytes;
  for (const auto& row : kCatalogue) {
    // Each row must start where the one before it ended, so a gap, an overlap or a row out of
    // order fails here with its name.
    EXPECT_EQ(row.offset, next) << row.name;
    next = row.offset + row.length;
  }
  EXPECT_EQ(next, kContainerBytes);
}

}  // namespace
}  // namespace zeb4::test
