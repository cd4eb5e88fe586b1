// The video BIOS: teletype output, the cursor and the font loads.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/vga.h"
#include "platform/vga_input_status.h"
#include "platform/vga_render.h"
#include "video_test_support.h"

namespace zeb4::platform {
namespace {

// Drives the video BIOS calls on a whole machine and checks the result where it becomes visible:
// the character and attribute bytes in text memory, the cursor and CRTC registers in a snapshot,
// and the dots of a rendered frame. Each test sets mode 3 first, because the helpers assume 80
// columns, text memory at B8000h and 16-line cells. The font and cursor shape tests read glyphs
// back from row 0 of the picture, so they cover both the load and the renderer.
constexpr int kColumns = 80;

// Each cell is two bytes, the character at [0] and the attribute at [1]: (3, 79) is cell 319, at
// B8000h + 638. The pointer goes straight into machine memory and nothing checks the row or
// column.
uint8_t* cell(Machine& m, int row, int column) {
  return m.linear(0xb8000 + uint32_t(row * kColumns + column) * 2);
}

Snapshot vga_snapshot(Machine& m) {
  Snapshot s;
  m.vga().fill_snapshot(s);
  return s;
}

// The CRTC holds the cursor as a cell number, not a byte offset, high byte first: row 1, column 1
// is 81.
uint16_t hardware_cursor(const Snapshot& s) {
  return uint16_t(s.crtc[0x0e] << 8 | s.crtc[0x0f]);
}

// The eight glyph dots of the cell at (0, column) on each of its 16 lines, in
// the light grey of attribute 07h.
std::array<uint8_t, 16> shown_glyph_rows(Machine& m, int column) {
  Frame frame;
  m.render(frame);
  const uint32_t grey = video_test::dac_rgb(vga_snapshot(m).dac.data(), 7);
  std::array<uint8_t, 16> rows{};
  // Mode 3 cells are nine dots wide. The shift drops the ninth, which repeats the eighth for
  // line-drawing codes such as DBh, and leaves a byte comparable with a font row.
  for (int r = 0; r < 16; ++r)
    rows[size_t(r)] = uint8_t(video_test::cell_dots(frame, r, column, grey) >> 1);
  return rows;
}

TEST(VideoBios, TeletypeWritesKeepingAttributesAndFollowsControlCodes) {
  Machine m;
  m.video_set_mode(3);
  // An attribute other than the 07h default shows whether teletype output leaves it alone.
  for (int c = 0; c < 4; ++c) cell(m, 0, c)[1] = 0x1e;
  // 08h steps back so that 'o' replaces 'i', the carriage return lets '!' replace 'H', and the
  // line feed keeps column 1. The bell must not move the cursor, so it ends at (1, 1).
  for (char ch : std::string_view("Hi\x08"
                                  "o\r!\n\x07"))
    m.video_write_teletype(uint8_t(ch));
  EXPECT_EQ(cell(m, 0, 0)[0], '!');
  EXPECT_EQ(cell(m, 0, 1)[0], 'o');
  for (int c = 0; c < 2; ++c) EXPECT_EQ(cell(m, 0, c)[1], 0x1e);
  Snapshot s = vga_snapshot(m);
  EXPECT_EQ(s.cursor.row, 1);
  EXPECT_EQ(s.cursor.column, 1);
  EXPECT_EQ(hardware_cursor(s), kColumns + 1);

  // The last column wraps to the next row.
  m.video_set_cursor_position(0, 3, 79);
  m.video_write_teletype('W');
  EXPECT_EQ(cell(m, 3, 79)[0], 'W');
  s = vga_snapshot(m);
  EXPECT_EQ(s.cursor.row, 4);
  EXPECT_EQ(s.cursor.column, 0);
}

TEST(VideoBios, TeletypeScrollsAtTheBottom) {
  Machine m;
  m.video_set_mode(3);
  cell(m, 1, 5)[0] = 'T';
  for (int c = 0; c < kColumns; ++c) {
    cell(m, 24, c)[0] = 'Z';
    cell(m, 24, c)[1] = 0x4f;
  }
  m.video_set_cursor_position(0, 24, 79);
  m.video_write_teletype('E');  // fills the last cell, wraps and scrolls
  EXPECT_EQ(cell(m, 0, 5)[0], 'T');
  EXPECT_EQ(cell(m, 23, 0)[0], 'Z');
  EXPECT_EQ(cell(m, 23, 79)[0], 'E');
  // The new bottom row is blank but takes 4Fh, the attribute of the row that scrolled up.
  for (int c = 0; c < kColumns; ++c) {
    EXPECT_EQ(cell(m, 24, c)[0], ' ') << c;
    EXPECT_EQ(cell(m, 24, c)[1], 0x4f) << c;
  }
  const Snapshot s = vga_snapshot(m);
  EXPECT_EQ(s.cursor.row, 24);
  EXPECT_EQ(s.cursor.column, 0);
  // A line feed on row 24 scrolls as well, without a character being written: the Z row moves from
  // 23 to 22.
  m.video_write_teletype('\n');
  EXPECT_EQ(cell(m, 22, 0)[0], 'Z');
}

TEST(VideoBios, CursorShapeStart20hHidesTheCursor) {
  Machine m;
  m.video_set_mode(3);
  // Frame 0 is in the cursor's on phase: lines 13-14 of cell (0, 0).
  EXPECT_EQ(shown_glyph_rows(m, 0)[13], 0xff);
  m.video_set_cursor_position(0, 0, 1);
  EXPECT_EQ(shown_glyph_rows(m, 0)[13], 0x00);
  EXPECT_EQ(shown_glyph_rows(m, 1)[14], 0xff);
  // The cursor blinks every 8 frames.
  while (m.now() < time_of_dot(kMode3Timing, 8 * 449 * 900))
    m.idle_until(time_of_dot(kMode3Timing, 8 * 449 * 900));
  EXPECT_EQ(shown_glyph_rows(m, 1)[14], 0x00);
  // Frame 16 starts the next on phase. A frame is 449 lines of 900 dots, so a whole blink takes 16
  // frames, about 228 ms.
  while (m.now() < time_of_dot(kMode3Timing, 16 * 449 * 900))
    m.idle_until(time_of_dot(kMode3Timing, 16 * 449 * 900));
  EXPECT_EQ(shown_glyph_rows(m, 1)[14], 0xff);
  // Bit 5 of the start line turns the cursor off, whatever the end line says.
  m.video_set_cursor_shape(0x20, 0x0e);
  const Snapshot s = vga_snapshot(m);
  EXPECT_FALSE(s.cursor.visible);
  EXPECT_EQ(shown_glyph_rows(m, 1)[14], 0x00);
  m.video_set_cursor_shape(0x00, 0x0f);
  const auto block = shown_glyph_rows(m, 1);
  for (uint8_t r : block) EXPECT_EQ(r, 0xff);
}

TEST(VideoBios, UserFontReplacesOnlyTheRowsItBrings) {
  Machine m;
  m.video_set_mode(3);
  // A visible cursor would add its own dots to the glyph read from cell (0, 0).
  m.video_set_cursor_shape(0x20, 0);
  cell(m, 0, 0)[0] = 'A';
  cell(m, 0, 1)[0] = 'B';
  cell(m, 0, 2)[0] = 'C';
  const std::array<uint8_t, 16> glyphs = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
                                          0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
  // The glyphs are packed at 8 bytes each, so 'A' takes the AAh half and 'B' the 55h half. Rows 8
  // to 15 must still show the ROM font.
  m.video_load_user_font(glyphs.data(), 2, 'A', 0, 8);  // 'A' and 'B', 8 rows each
  const auto a = shown_glyph_rows(m, 0), b = shown_glyph_rows(m, 1), c = shown_glyph_rows(m, 2);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(a[size_t(r)], r < 8 ? 0xaa : rom_font_8x16()['A' * 16 + r]) << r;
    EXPECT_EQ(b[size_t(r)], r < 8 ? 0x55 : rom_font_8x16()['B' * 16 + r]) << r;
    EXPECT_EQ(c[size_t(r)], rom_font_8x16()['C' * 16 + r]) << r;
  }
}

TEST(VideoBios, Rom8x14FontKeepsRows14And15) {
  Machine m;
  m.video_set_mode(3);
  m.video_set_cursor_shape(0x20, 0);
  // 81h in every row of every glyph marks what the 14-row load leaves untouched.
  std::vector<uint8_t> marks(256 * 16, 0x81);
  m.video_load_user_font(marks.data(), 256, 0, 0, 16);
  m.video_load_rom_8x14(0);
  for (const uint8_t character : {uint8_t{'A'}, uint8_t{'g'}, uint8_t{0xdb}}) {
    cell(m, 0, 0)[0] = character;
    const auto rows = shown_glyph_rows(m, 0);
    for (int r = 0; r < 16; ++r)
      EXPECT_EQ(rows[size_t(r)], r < 14 ? rom_font_8x14()[character * 14u + unsigned(r)] : 0x81)
          << int(character) << " row " << r;
  }
}

}  // namespace
}  // namespace zeb4::platform
