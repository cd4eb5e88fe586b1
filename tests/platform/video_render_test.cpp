// The renderer: windows, the ninth dot, blink, cursor, pointer, VBE, DAC.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vga_render.h"
#include "video_test_support.h"

namespace zeb4::platform {
namespace {

using video_test::cell_dots;
using video_test::pixel;

// Feeds the renderer plain arrays instead of a whole machine and checks the pixels it returns. A
// text test fills a TextFixture with cells and glyph rows, sets fields of its display, calls
// render() and reads dots back by colour with cell_dots or pixel. The display points into the
// fixture's vectors, which means a later write shows in the next render. The two tests that draw a
// VBE picture hand their own memory and DAC to render_vbe.
constexpr int kColumns = 80;

// Text memory, a font and a DAC with 256 distinct colours, behind a
// TextDisplay in mode 3's defaults.
struct TextFixture {
  std::vector<uint8_t> text = std::vector<uint8_t>(32 * 1024, 0);
  std::vector<uint8_t> font = std::vector<uint8_t>(256 * 32, 0);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768, 0);
  TextDisplay display;
  Frame frame;

  // Entry i gets red i % 64 and green i / 64 * 16, for example entry 70 is red 6, green 16. No two
  // entries match, which lets a colour found in a frame name its DAC entry. The display keeps
  // pointers into the vectors, and they must not be resized afterwards.
  TextFixture() {
    for (int i = 0; i < 256; ++i) {
      dac[size_t(i) * 3] = uint8_t(i % 64);
      dac[size_t(i) * 3 + 1] = uint8_t(i / 64 * 16);
    }
    display.text_memory = text.data();
    display.character_generator = font.data();
    display.dac = dac.data();
    // Text colours are not DAC indexes: colour 6 leads to entry 14h and colours 8 to 15 to entries
    // 38h to 3Fh.
    display.attribute_palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                 0x38, 0x39, 0x3a, 0x3b, 0x3c, 0x3d, 0x3e, 0x3f};
  }
  void put(int cell, uint8_t character, uint8_t attribute) {
    text[size_t(cell) * 2] = character;
    text[size_t(cell) * 2 + 1] = attribute;
  }
  void glyph_rows(uint8_t character, uint8_t row_byte) {
    for (int r = 0; r < 32; ++r) font[size_t(character) * 32 + size_t(r)] = row_byte;
  }
  // Goes through the attribute palette as well as the DAC, which lets tests name colours by their
  // attribute value, 0 to 15.
  uint32_t colour(int text_colour) const {
    return video_test::dac_rgb(dac.data(), display.attribute_palette[size_t(text_colour)]);
  }
  // Each call draws into the same frame, and a reference from an earlier call then shows the new
  // picture. Copy the frame to compare two.
  const Frame& render() {
    render_text(display, frame);
    return frame;
  }
};

TEST(VideoRender, SplitScreenShowsScrolledUpperWindowAndWholeStatusRow) {
  TextFixture f;
  // Glyph rows encode their character's low bits and the row scan, with the
  // first dot always set; text row k holds character k everywhere.
  for (int c = 0; c < 32; ++c)
    for (int r = 0; r < 16; ++r)
      f.font[size_t(c) * 32 + size_t(r)] = uint8_t(0x80 | (c & 7) << 4 | r);
  // Thirty rows, because starting at row 1 with two lines skipped brings row 25 onto the screen,
  // one past a 25-row page.
  for (int row = 0; row < 30; ++row)
    for (int column = 0; column < kColumns; ++column)
      f.put(row * kColumns + column, uint8_t(row), 0x0f);
  // The address counts cells: 80 is the start of row 1.
  f.display.start_address = 80;
  f.display.preset_row_scan = 2;
  f.display.line_compare = 384;
  const Frame& frame = f.render();
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  for (int y = 0; y < 400; ++y) {
    const int line = y < 384 ? y + 2 : y - 384;
    const int row = y < 384 ? 1 + line / 16 : 0;
    const auto expected = uint16_t((0x80 | (row & 7) << 4 | line % 16) << 1);
    ASSERT_EQ(cell_dots(frame, y, 0, f.colour(15)), expected) << "line " << y;
    ASSERT_EQ(cell_dots(frame, y, 79, f.colour(15)), expected) << "line " << y;
  }
}

TEST(VideoRender, NinthDotRepeatsTheEighthOnlyForLineGraphics) {
  struct Case {
    uint8_t character;
    bool line_graphics;
    bool ninth_set;
  };
  // C0h and DFh are the ends of the range that repeats the dot; BFh and E0h lie just outside it.
  // The last case shows that C4h loses its ninth dot once line graphics are switched off.
  const Case cases[] = {{0xc0, true, true},  {0xc4, true, true},  {0xdf, true, true},
                        {0xbf, true, false}, {0xe0, true, false}, {0x41, true, false},
                        {0xc4, false, false}};
  for (const Case& c : cases) {
    TextFixture f;
    f.glyph_rows(c.character, 0x01);  // only the eighth dot
    f.put(0, c.character, 0x0f);
    // Bit 2 enables line graphics; bit 3, blinking, stays set in both values.
    f.display.mode_control = c.line_graphics ? 0x0c : 0x08;
    const uint16_t dots = cell_dots(f.render(), 5, 0, f.colour(15));
    EXPECT_EQ(dots, c.ninth_set ? 0b11 : 0b10) << std::hex << int(c.character);
  }
}

TEST(VideoRender, BlinkHidesForegroundOrGivesBackgroundIntensity) {
  struct Case {
    uint8_t mode_control;
    uint8_t attribute;
    bool blink_visible;
    int foreground;  // colour of the glyph's dots
    int background;
  };
  // Attribute C9h has foreground 9 and high digit 12. With blinking on, bit 7 means blink and
  // leaves background 4, which also replaces the hidden foreground; with it off, all four bits
  // count and the background is 12.
  const Case cases[] = {
      {0x0c, 0x8f, true, 15, 0},  {0x0c, 0x8f, false, 0, 0},   // blinking foreground
      {0x0c, 0x0f, false, 15, 0},                              // not blinking
      {0x0c, 0xc9, false, 4, 4},  {0x04, 0xc9, false, 9, 12},  // blink off: bright background
  };
  for (const Case& c : cases) {
    TextFixture f;
    // F0h lights dots 0 to 3 and leaves 4 to 7 dark, hence pixel 0 samples the foreground and
    // pixel 7 the background.
    f.glyph_rows('X', 0xf0);
    f.put(0, 'X', c.attribute);
    f.display.mode_control = c.mode_control;
    f.display.blink_visible = c.blink_visible;
    const Frame& frame = f.render();
    EXPECT_EQ(pixel(frame, 0, 3), f.colour(c.foreground)) << std::hex << int(c.attribute);
    EXPECT_EQ(pixel(frame, 7, 3), f.colour(c.background)) << std::hex << int(c.attribute);
  }
}

TEST(VideoRender, CursorCoversItsScanLinesInTheForegroundWhileOn) {
  TextFixture f;
  const int cell = 2 * kColumns + 7;
  // The fixture's font is empty, and any dot in colour 14 must therefore come from the cursor.
  f.put(cell, ' ', 0x1e);
  f.display.cursor_address = uint16_t(cell);
  f.display.cursor_start = 13;
  f.display.cursor_end = 14;
  f.display.cursor_on = true;
  const Frame& on = f.render();
  EXPECT_EQ(cell_dots(on, 32 + 12, 7, f.colour(14)), 0);
  // Both end lines are included, and the cursor fills all nine dots, the ninth too.
  EXPECT_EQ(cell_dots(on, 32 + 13, 7, f.colour(14)), 0x1ff);
  EXPECT_EQ(cell_dots(on, 32 + 14, 7, f.colour(14)), 0x1ff);
  EXPECT_EQ(cell_dots(on, 32 + 15, 7, f.colour(14)), 0);
  EXPECT_EQ(cell_dots(on, 32 + 13, 8, f.colour(14)), 0);
  f.display.cursor_on = false;
  EXPECT_EQ(cell_dots(f.render(), 32 + 13, 7, f.colour(14)), 0);
}

TEST(VideoRender, PointerAppliesItsMasksToTheScreenCellNotToMemory) {
  TextFixture f;
  // 37 is odd, which gives all 256 characters different row bytes; a wrong character in any cell
  // would show.
  for (int c = 0; c < 256; ++c) f.glyph_rows(uint8_t(c), uint8_t(c * 37));
  for (int cell = 0; cell < 30 * kColumns; ++cell)
    f.put(cell, uint8_t(cell * 7), uint8_t(cell * 13 + 0x9e));
  f.display.start_address = 2 * kColumns;  // screen row 3 shows text row 5
  const std::vector<uint8_t> before = f.text;
  f.display.pointer_cell = uint16_t(3 * kColumns + 5);
  // A copy, since the second render below overwrites the fixture's frame.
  const Frame with_pointer = f.render();
  EXPECT_EQ(f.text, before);

  // The same picture as memory holding (cell AND 77FFh) XOR 7700h there.
  const int cell = 5 * kColumns + 5;
  // Cell 405 holds character 13h and attribute 2Fh, value 2F13h. The AND gives 2713h and the XOR
  // 5013h: the character stays and the attribute becomes 50h.
  const auto value = uint16_t(f.text[size_t(cell) * 2] | f.text[size_t(cell) * 2 + 1] << 8);
  const auto masked = uint16_t((value & 0x77ff) ^ 0x7700);
  f.put(cell, uint8_t(masked), uint8_t(masked >> 8));
  f.display.pointer_cell.reset();
  EXPECT_EQ(with_pointer.rgb, f.render().rgb);
  // Makes sure the masks changed the cell; otherwise equal pictures would prove nothing.
  EXPECT_NE(masked, value);
}

TEST(VideoRender, VbeFrameMapsEveryByteThroughTheDac) {
  std::vector<uint8_t> memory(640 * 480);
  // The row number is added because 640 * 7 is 128 modulo 256: without it every second row would
  // be the same, and a wrong row could pass.
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = uint8_t(i * 7 + i / 640);
  std::vector<uint8_t> dac(768);
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = uint8_t((i * 11) % 64);
  Frame frame;
  render_vbe(VbeDisplay{memory.data(), dac.data()}, frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  EXPECT_DOUBLE_EQ(frame.pixel_aspect, 1.0);
  for (size_t i = 0; i < memory.size(); ++i)
    ASSERT_EQ(frame.rgb[i], video_test::dac_rgb(dac.data(), memory[i])) << i;
}

TEST(VideoRender, DacValuesScaleToEightBitsAndTextFramesShowAtFourToThree) {
  // The expected values repeat the top two bits of the six at the bottom: 32 gives 128 + 2 = 82h,
  // and 63 reaches the full FFh.
  constexpr uint8_t kScaled[][2] = {{0, 0x00},  {1, 0x04},  {21, 0x55}, {31, 0x7d},
                                    {32, 0x82}, {42, 0xaa}, {63, 0xff}};
  for (const auto& [six, eight] : kScaled) EXPECT_EQ(dac_to_8bit(six), eight) << int(six);

  std::vector<uint8_t> memory(640 * 480, 1);
  std::vector<uint8_t> dac(768, 0);
  // Entry 1 starts at byte 3. Three different components show that red lands in the top byte and
  // blue in the lowest.
  dac[3] = 63, dac[4] = 32, dac[5] = 1;
  Frame frame;
  render_vbe(VbeDisplay{memory.data(), dac.data()}, frame);
  EXPECT_EQ(frame.rgb[0], 0xff8204u);

  TextFixture f;
  const Frame& text = f.render();
  // At 720 by 400 the pixel aspect must be 20/27, a pixel taller than it is wide.
  EXPECT_NEAR(text.pixel_aspect * text.width / text.height, 4.0 / 3.0, 1e-12);
}

}  // namespace
}  // namespace zeb4::platform
