// Every vector level of the renderer draws the scalar level's bytes, and
// ZEB4_VECTOR caps the level the renderer and the mixer choose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include "platform/vector_level.h"
#include "platform/vga_render.h"

namespace zeb4::platform {
namespace {

// The scalar level is left out because it is the reference the others are compared with. Each loop
// over this list skips levels the processor cannot run, so one machine exercises only part of it.
constexpr VectorLevel kLevels[] = {VectorLevel::kSse2, VectorLevel::kSsse3, VectorLevel::kAvx2,
                                   VectorLevel::kAvx512, VectorLevel::kNeon};

// Random text, font and DAC: every attribute, glyph row and colour occurs.
struct RandomText {
  // 32 KB is 16K cells of a character byte and an attribute byte.
  std::vector<uint8_t> text = std::vector<uint8_t>(32 * 1024);
  std::vector<uint8_t> font = std::vector<uint8_t>(256 * 32);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768);
  // Holds raw pointers into the three vectors above, so they must not be resized, and the scene
  // must outlive each render.
  TextDisplay display;
  explicit RandomText(unsigned seed) {
    std::mt19937 random(seed);
    for (auto& b : text) b = uint8_t(random());
    for (auto& b : font) b = uint8_t(random());
    // DAC components are six bits wide, hence 0 to 63.
    for (auto& v : dac) v = uint8_t(random() % 64);
    display.text_memory = text.data();
    display.character_generator = font.data();
    display.dac = dac.data();
    for (auto& p : display.attribute_palette) p = uint8_t(random() % 64);
  }
};

TEST(VectorLevels, TextFramesMatchTheScalarLevel) {
  struct Case {
    const char* what;
    uint8_t mode_control;
    bool blink_visible;
    uint16_t start_address;
    uint8_t preset_row_scan, max_scan_line;
    uint16_t line_compare;
    std::optional<uint16_t> pointer_cell;
  };
  // clang-format off
  const Case kCases[] = {
      {"mode 3, line graphics, blink shown", 0x0c, true,  0,      0, 15, 0x3ff, std::nullopt},
      {"blink hidden, split at 384",         0x0c, false, 80,     5, 15, 384,   1000},
      {"no line graphics, bright backs",     0x00, true,  0,      0, 15, 0x3ff, 79},
      {"14-line cells, odd split",           0x04, true,  160,    3, 13, 201,   1999},
      {"start address wrapping at 16K",      0x0c, true,  0x3fd0, 0, 15, 0x3ff, 0},
      {"one-line cells",                     0x08, false, 7,      0, 0,  0x3ff, 500},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // The seed depends only on the case, so a failure repeats with the same bytes. The first and
    // third cases both give 0 + 1023 and so share one scene under different mode bits.
    RandomText scene(unsigned(c.start_address + c.line_compare));
    TextDisplay& d = scene.display;
    d.mode_control = c.mode_control;
    d.blink_visible = c.blink_visible;
    d.start_address = c.start_address;
    d.preset_row_scan = c.preset_row_scan;
    d.max_scan_line = c.max_scan_line;
    d.line_compare = c.line_compare;
    d.pointer_cell = c.pointer_cell;
    d.cursor_on = true;
    // In the wrapping case this is 0x3fd0 + 79 = 0x401f, past the 16K cells, and is passed on
    // unwrapped.
    d.cursor_address = uint16_t(c.start_address + 79);  // the last column
    d.cursor_start = 0;
    // Lies beyond the cell's last line in the 14-line and one-line cases, so those also cover a
    // cursor taller than its cell.
    d.cursor_end = 15;
    Frame scalar;
    render_text(d, scalar, VectorLevel::kScalar);
    for (VectorLevel level : kLevels) {
      if (!processor_runs(level)) continue;
      Frame frame;
      render_text(d, frame, level);
      ASSERT_EQ(frame.rgb.size(), scalar.rgb.size());
      // Equal sizes were asserted above, so one bound serves both frames. Reaching the end means
      // no difference; stopping early gives one pixel index to report instead of two whole frames.
      size_t first = 0;
      while (first < frame.rgb.size() && frame.rgb[first] == scalar.rgb[first]) ++first;
      EXPECT_EQ(first, frame.rgb.size())
          << c.what << ", " << vector_level_name(level) << ": first difference at pixel " << first;
    }
  }
}

TEST(VectorLevels, VbeFramesMatchTheScalarLevel) {
  std::vector<uint8_t> memory(640 * 480), dac(768);
  std::mt19937 random(7);
  for (auto& b : memory) b = uint8_t(random());
  for (auto& v : dac) v = uint8_t(random() % 64);
  Frame scalar;
  render_vbe(VbeDisplay{memory.data(), dac.data()}, scalar, VectorLevel::kScalar);
  // The scalar level itself: every pixel is its byte's DAC entry.
  for (size_t i : {size_t{0}, size_t{639}, size_t{640 * 240 + 17}, memory.size() - 1}) {
    // Three bytes an entry: a memory byte of 200 reads dac[600] to dac[602], and 255 ends at
    // dac[767]. Without this check all levels could agree on a wrong picture.
    const uint8_t* e = &dac[size_t(memory[i]) * 3];
    EXPECT_EQ(scalar.rgb[i], uint32_t(dac_to_8bit(e[0])) << 16 | uint32_t(dac_to_8bit(e[1])) << 8 |
                                 dac_to_8bit(e[2]));
  }
  for (VectorLevel level : kLevels) {
    if (!processor_runs(level)) continue;
    Frame frame;
    render_vbe(VbeDisplay{memory.data(), dac.data()}, frame, level);
    EXPECT_EQ(frame.rgb, scalar.rgb) << vector_level_name(level);
  }
}

// ctest runs this once more with ZEB4_VECTOR=sse2 and once with scalar
// (tests/platform.cmake); without the variable it checks that the best
// level is the processor's.
TEST(VectorLevels, TheEnvironmentCapsTheLevel) {
  const char* wanted = std::getenv(kVectorLevelVariable);
  if (wanted == nullptr) {
    for (VectorLevel level : kLevels)
      if (processor_runs(level)) {
        // Relies on the enumerators' order: the chosen level must compare no lower than any level
        // that runs here.
        EXPECT_GE(vector_level(), level);
      }
    return;
  }
  // The match is exact, so the variable must name a level this processor can reach, not merely an
  // upper bound.
  EXPECT_STREQ(vector_level_name(vector_level()), wanted);
  EXPECT_STREQ(vector_level_name(render_level()), wanted);
}

}  // namespace
}  // namespace zeb4::platform
