// The default magazine's frames in every font, as the adapter draws them:
// each vertical line, single or double, is the same pixels on every scan line
// of its cell, and where a corner or a tee meets it from above or below, its
// arm is that line too, so frames run unbroken from row to row. Each font is
// loaded over each of the others, since the adapter's 8x14 font leaves two
// scan lines of the 16-line cell to whoever loads it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "control/catalogue.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "screen/container_reader.h"
#include "screen/screen_state.h"
#include "screen/text_mode.h"
#include "screen/vga_ports.h"
#include "shared/box_drawing.h"

namespace zeb4::content_test {
namespace {

#ifdef ZEB4_CONTAINER
constexpr int kCellWidth = 9, kCellHeight = 16, kFrameWidth = 720;
constexpr int kCells = screen::kTextColumns * 25;
constexpr uint8_t kSingleVertical = 0xB3, kDoubleVertical = 0xBA;

using Mask = uint16_t;  // the pixels of one scan line of a cell unlike its background

class Shot {
 public:
  Shot() : pc_(config()), container_(pc_, control::kContainerName) {
    fonts_.normal_font_offset = control::kNormalFontOffset;
    fonts_.small_font_offset = control::kSmallFontOffset;
  }
  // Shows `screen` in `font`, loaded over `before`, and takes its picture.
  void show(uint32_t screen, uint8_t before, uint8_t font) {
    fonts_.font_choice = before;
    screen::set_text_mode(pc_, fonts_, container_);
    container_.read_item(screen, cells_.data(), uint16_t(cells_.size()));
    fonts_.font_choice = font;
    screen::select_font(pc_, fonts_, container_);
    // The lines as they stand alone, then the screen.
    std::array<uint8_t, 4000> probe{};
    probe[0] = kSingleVertical, probe[1] = 0x07, probe[2] = kDoubleVertical, probe[3] = 0x07;
    shoot(probe);
    for (int y = 0; y < kCellHeight; ++y) {
      single_[size_t(y)] = mask(0, y), double_[size_t(y)] = mask(1, y);
    }
    shoot(cells_);
  }
  uint8_t character(int cell) const { return cells_[size_t(cell) * 2]; }
  Mask mask(int cell, int line) const {
    const int row = cell / screen::kTextColumns, column = cell % screen::kTextColumns;
    const uint32_t* pixels =
        frame_.rgb.data() + size_t(row * kCellHeight + line) * kFrameWidth + column * kCellWidth;
    Mask m = 0;
    for (int x = 0; x < kCellWidth; ++x) {
      if (pixels[x] != background_[size_t(cell)]) m = Mask(m | 1u << x);
    }
    return m;
  }
  Mask vertical(uint8_t arm, int line) const {
    return arm == 2 ? double_[size_t(line)] : single_[size_t(line)];
  }

 private:
  static platform::MachineConfig config() {
    const std::string container = ZEB4_CONTAINER;
    platform::MachineConfig c;
    c.dos_directory = container.substr(0, container.rfind('/'));
    return c;
  }
  void shoot(const std::array<uint8_t, 4000>& cells) {
    // Each cell's background colour, from the same attributes over blanks.
    std::array<uint8_t, 4000> blanks = cells;
    for (int i = 0; i < kCells; ++i) blanks[size_t(i) * 2] = ' ';
    uint8_t* text = pc_.linear(screen::kTextMemory.linear());
    std::memcpy(text, blanks.data(), blanks.size());
    pc_.render(frame_);
    for (int i = 0; i < kCells; ++i) {
      const int row = i / screen::kTextColumns, column = i % screen::kTextColumns;
      background_[size_t(i)] =
          frame_.rgb[size_t(row * kCellHeight) * kFrameWidth + size_t(column * kCellWidth)];
    }
    std::memcpy(text, cells.data(), cells.size());
    pc_.render(frame_);
  }

  platform::Machine pc_;
  screen::ContainerReader container_;
  screen::Fonts fonts_;
  std::array<uint8_t, 4000> cells_{};
  std::array<uint32_t, kCells> background_{};
  std::array<Mask, kCellHeight> single_{}, double_{};
  platform::Frame frame_;
};
#endif

TEST(BoxLines, RunUnbrokenDownEveryCellInEveryFont) {
#ifndef ZEB4_CONTAINER
  GTEST_SKIP() << "the default magazine is not built (ZEB4_CONTENT=OFF)";
#else
  const struct {
    const char* name;
    uint32_t offset;
  } kScreens[] = {{"main menu", control::kMainMenuScreen}, {"Options", control::kOptionsScreen}};
  const char* kFontNames[] = {"", "Normal", "Crunched", "Small"};
  Shot shot;
  for (uint8_t font = 1; font <= 3; ++font) {
    for (uint8_t before = 1; before <= 3; ++before) {
      for (const auto& screen : kScreens) {
        SCOPED_TRACE(std::string(screen.name) + " in " + kFontNames[font] + " loaded over " +
                     kFontNames[before]);
        shot.show(screen.offset, before, font);
        int verticals = 0;
        for (int cell = 0; cell < kCells; ++cell) {
          const uint8_t c = shot.character(cell);
          if (c < box_drawing::kFirst || c > box_drawing::kLast) continue;
          const auto arms = box_drawing::kArms[c - box_drawing::kFirst];
          const std::string where = "cell " + std::to_string(cell / 80) + ":" +
                                    std::to_string(cell % 80) + " (" + std::to_string(c) + ")";
          if (arms.up && arms.down && !arms.left && !arms.right) {
            ++verticals;
            for (int y = 0; y < kCellHeight; ++y)
              EXPECT_EQ(shot.mask(cell, y), shot.vertical(arms.up, 0)) << where << ", line " << y;
          }
          if (arms.up) {
            EXPECT_EQ(shot.mask(cell, 0), shot.vertical(arms.up, 0)) << where;
          }
          if (arms.down) {
            EXPECT_EQ(shot.mask(cell, kCellHeight - 1), shot.vertical(arms.down, 0)) << where;
          }
        }
        EXPECT_GT(verticals, 4);
      }
    }
  }
#endif
}

}  // namespace
}  // namespace zeb4::content_test
