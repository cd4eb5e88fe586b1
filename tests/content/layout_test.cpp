// The default magazine's screens and articles fit the places the program
// gives them: menu labels under the bar's positions, Options values where
// the program writes them, articles filling their slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/browser_state.h"
#include "browser/menu_tree.h"
#include "control/catalogue.h"
#include "control/options.h"
#include "screen/vga_ports.h"

namespace zeb4::content_test {
namespace {

constexpr int kColumns = screen::kTextColumns;
// The legends end two columns before the values the program writes.
constexpr int kLegendLastColumn = control::kValueColumn - 2;
constexpr uint8_t kValueAttribute = 0x07;
constexpr int kLongestValue = 20;
constexpr int kClosingBlankRows = 39;

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef ZEB4_CONTAINER
    GTEST_SKIP() << "the default magazine is not built (ZEB4_CONTENT=OFF)";
#else
    std::ifstream in(ZEB4_CONTAINER, std::ios::binary);
    ASSERT_TRUE(in) << ZEB4_CONTAINER;
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes_.size(), control::kContainerBytes);
#endif
  }
  uint8_t character(uint32_t item, int row, int column) const {
    return bytes_[item + static_cast<uint32_t>((row * kColumns + column) * 2)];
  }
  uint8_t attribute(uint32_t item, int row, int column) const {
    return bytes_[item + static_cast<uint32_t>((row * kColumns + column) * 2 + 1)];
  }
  bool row_blank(uint32_t item, int row) const {
    for (int c = 0; c < kColumns; ++c) {
      const uint8_t ch = character(item, row, c);
      if (ch != ' ' && ch != 0) return false;
    }
    return true;
  }

  std::vector<uint8_t> bytes_;
};

TEST_F(Layout, MenuLabelsLieUnderTheBarOnBlack) {
  for (const auto& menu : browser::kMenus) {
    for (int item = 0; item < menu.item_count; ++item) {
      const int row = menu.top_row - 1 + item % menu.items_per_column;
      const int first =
          browser::kMenuColumn - 1 + browser::kSecondColumnOffset * (item / menu.items_per_column);
      std::string label;
      for (int c = first; c < first + browser::kMenuBarWidth; ++c) {
        EXPECT_EQ(attribute(menu.screen, row, c) & 0xF0, 0)
            << "menu at " << menu.screen << ", item " << item + 1 << ", column " << c;
        label += static_cast<char>(character(menu.screen, row, c));
      }
      EXPECT_NE(label.find_first_not_of(' '), std::string::npos)
          << "menu at " << menu.screen << ", item " << item + 1 << " has no label";
    }
  }
}

// The values have room for a 20-character title (a module title's most),
// in light grey on black; the Settings frame closes further right.
TEST_F(Layout, OptionsLegendsEndAtColumn38AndValuesHaveRoom) {
  for (const int row : {control::kTitleRow, control::kFontRow}) {
    EXPECT_NE(character(control::kOptionsScreen, row, kLegendLastColumn), ' ') << row;
    EXPECT_EQ(character(control::kOptionsScreen, row, kLegendLastColumn + 1), ' ') << row;
    for (int c = control::kValueColumn; c < control::kValueColumn + kLongestValue; ++c) {
      EXPECT_EQ(character(control::kOptionsScreen, row, c), ' ') << row << ":" << c;
      EXPECT_EQ(attribute(control::kOptionsScreen, row, c), kValueAttribute) << row << ":" << c;
    }
  }
}

// The closing text ends with exactly 39 blank rows, so that its last line
// has just scrolled away when the reader returns to DOS; every other article
// fills its slot to within two rows, so that its last screen is not half
// empty.
TEST_F(Layout, ArticlesStartWithTheirTitleAndFillTheirSlot) {
  for (const auto& row : control::kCatalogue) {
    if (row.kind != control::ItemKind::kArticle) continue;
    const int rows = static_cast<int>(row.length / control::kRowBytes);
    int last_written = -1;
    for (int r = 0; r < rows; ++r) {
      if (!row_blank(row.offset, r)) last_written = r;
    }
    int first_written = 0;
    while (first_written < rows && row_blank(row.offset, first_written)) ++first_written;
    EXPECT_LE(first_written, 2) << row.name << " starts with blank rows";
    const int blank_at_end = rows - 1 - last_written;
    if (row.name == "closing") {
      EXPECT_EQ(blank_at_end, kClosingBlankRows) << row.name;
    } else {
      EXPECT_LE(blank_at_end, 2) << row.name << " ends with a half-empty screen";
    }
  }
}

// Every review ends the same way: the score box with the overall score
// alone on its row and the summary below it, a blank row, then a facts box
// that says at least who makes the game, what it costs and what it needs.
TEST_F(Layout, EveryReviewEndsWithTheScoreBoxAndThenTheFacts) {
  constexpr uint8_t kDoubleBottomLeft = 0xC8, kTopLeft = 0xDA, kBottomLeft = 0xC0;
  constexpr uint8_t kDoubleSide = 0xBA;
  int reviews = 0;
  for (const auto& item : control::kCatalogue) {
    if (item.kind != control::ItemKind::kArticle || !item.name.starts_with("reviews")) continue;
    ++reviews;
    SCOPED_TRACE(std::string(item.name));
    const int rows = static_cast<int>(item.length / control::kRowBytes);
    const auto text = [&](int row) {
      std::string s;
      for (int c = 0; c < kColumns; ++c) s += static_cast<char>(character(item.offset, row, c));
      return s;
    };
    int overall = -1;
    for (int r = 0; r < rows; ++r) {
      if (text(r).find("OVERALL") != std::string::npos) overall = r;
    }
    ASSERT_GE(overall, 0) << "no OVERALL score";
    const std::string score = text(overall);
    const size_t percent = score.find('%');
    ASSERT_NE(percent, std::string::npos);
    const size_t side = score.find(static_cast<char>(kDoubleSide), percent);
    ASSERT_NE(side, std::string::npos);
    EXPECT_EQ(score.find_first_not_of(' ', percent + 1), side) << "beside OVERALL: " << score;
    // The summary, then the score box's bottom edge.
    int bottom = overall + 1;
    EXPECT_NE(text(bottom).find_first_not_of(std::string(" \xBA", 2)), std::string::npos)
        << "no summary under OVERALL";
    while (bottom < rows &&
           text(bottom).find(static_cast<char>(kDoubleBottomLeft)) == std::string::npos) {
      ++bottom;
    }
    ASSERT_LT(bottom + 2, rows) << "the score box does not close";
    EXPECT_TRUE(row_blank(item.offset, bottom + 1));
    const int facts = bottom + 2;
    EXPECT_EQ(text(facts).find(static_cast<char>(kTopLeft)), 2u);
    EXPECT_NE(text(facts).find("The facts"), std::string::npos) << text(facts);
    std::string inside;
    int end = facts + 1;
    for (; end < rows && text(end).find(static_cast<char>(kBottomLeft)) == std::string::npos; ++end)
      inside += text(end);
    ASSERT_LT(end, rows) << "the facts box does not close";
    for (const char* fact : {"From ..", "Price ..", "Needs .."}) {
      EXPECT_NE(inside.find(fact), std::string::npos) << fact;
    }
  }
  EXPECT_EQ(reviews, 23);
}

}  // namespace
}  // namespace zeb4::content_test
