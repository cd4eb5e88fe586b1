// Any valid container comes back whole from extract then build, whatever
// made it: here one whose program part, fonts, songs, texts and pictures
// none of the project's tools made.
#include <gtest/gtest.h>

#include <random>

#include "command_run.h"
#include "fixtures.h"
#include "platform/vga_render.h"
#include "zeb4-tool/container/container.h"

namespace zeb4::tool {
namespace {

using control::ItemKind;
using RoundTrip = test::ScratchTest;

// A module of exactly `bytes` bytes: one pattern, samples of noise.
Bytes module_filling(uint32_t bytes, std::mt19937& random) {
  std::vector<test::TestSample> samples;
  uint32_t left = bytes - 1084 - 1024;
  while (left > 0) {
    const uint32_t length = std::min<uint32_t>(left, 60'000);
    samples.push_back({.length = length, .volume = 40, .loop_start = 0, .loop_length = 0});
    left -= length;
  }
  Bytes module = test::make_module(samples, 1);
  for (size_t i = 1084 + 1024; i < module.size(); ++i) module[i] = uint8_t(random());
  return module;
}

Bytes foreign_container() {
  std::mt19937 random(4'790'728);
  Bytes c(control::kContainerBytes);
  for (auto& b : c) b = uint8_t(random());
  c[0] = 'M';  // noise behind the signature of a DOS program
  c[1] = 'Z';
  for (const auto& row : control::kCatalogue) {
    uint8_t* item = c.data() + row.offset;
    switch (row.kind) {
      case ItemKind::kModule: {
        const Bytes module = module_filling(row.length, random);
        std::copy(module.begin(), module.end(), item);
        break;
      }
      case ItemKind::kBlankRow:
        for (uint32_t i = 0; i < row.length; i += 2) item[i] = ' ', item[i + 1] = 0x0f;
        break;
      case ItemKind::kPicture:
        // Any pixels; a palette of 6-bit DAC values.
        for (uint32_t i = 0; i < control::kPaletteBytes; ++i) {
          item[control::kPictureBytes + i] &= 0x3f;
        }
        break;
      case ItemKind::kFont:
        if (row.name == "small") {
          // A console font of 14 rows, moved down two rows in its cells.
          const auto& rom = platform::rom_font_8x14();
          for (int glyph = 0; glyph < 256; ++glyph) {
            for (int r = 0; r < 16; ++r) {
              item[glyph * 16 + r] = r < 2 ? 0 : rom[size_t(glyph * 14 + r - 2)];
            }
          }
        }  // the Normal font keeps its random glyph bytes
        break;
      case ItemKind::kArticle:
      case ItemKind::kTextScreen:
        break;  // any cells
    }
  }
  return c;
}

TEST_F(RoundTrip, AForeignContainerComesBackByteForByte) {
  const Bytes foreign = foreign_container();
  ASSERT_EQ(check_container(foreign), std::vector<std::string>{});
  extract_container(foreign, root_ / "out");
  const BuildResult rebuilt = build_container({root_ / "out"});
  ASSERT_EQ(rebuilt.errors, std::vector<std::string>{});
  ASSERT_EQ(rebuilt.container.size(), foreign.size());
  // The first byte that differs, by item, rather than 4.7 MB of dump.
  for (const auto& row : control::kCatalogue) {
    const auto first = rebuilt.container.begin() + row.offset;
    const auto was = foreign.begin() + row.offset;
    const auto diff = std::mismatch(first, first + row.length, was);
    EXPECT_EQ(diff.first, first + row.length)
        << row.name << " differs at byte " << (diff.first - first);
  }
  EXPECT_TRUE(std::equal(foreign.begin(), foreign.begin() + control::kProgramBytes,
                         rebuilt.container.begin()))
      << "the program part";
}

}  // namespace
}  // namespace zeb4::tool
