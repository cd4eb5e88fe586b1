// The VGA's ports and timing: the mode 3 set, CRTC, DAC, 3DAh, the frame
// latch and the display generation.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/vga.h"
#include "platform/vga_input_status.h"
#include "platform/vga_render.h"
#include "video_test_support.h"

namespace zeb4::platform {
namespace {

// Works the VGA through a Machine's ports, memory and clock, and places events by the position of
// the beam. beam_time turns a frame, line and dot into a time and run_until moves the clock there,
// after which a test reads a port, a snapshot or a rendered picture. Snapshots give the registers
// as written, while a picture uses the start address and row scan latched when its frame began,
// and the two can differ within a frame.
constexpr int64_t kDotsPerLine = 900;
// 449 lines of 900 dots make 404,100 dots.
constexpr int64_t kDotsPerFrame = 449 * kDotsPerLine;

Nanos beam_time(int64_t frame, int line, int dot = 0) {
  return time_of_dot(kMode3Timing, frame * kDotsPerFrame + line * kDotsPerLine + dot);
}

// Loops in case one idle_until call stops short of t; on return the clock stands at t or later.
void run_until(Machine& m, Nanos t) {
  while (m.now() < t) m.idle_until(t);
}

// The index must go out first, because it selects the register the data port writes. It stays
// selected afterwards.
void write_crtc(Machine& m, uint8_t index, uint8_t value) {
  m.out8(0x3d4, index);
  m.out8(0x3d5, value);
}

Snapshot vga_snapshot(Machine& m) {
  Snapshot s;
  m.vga().fill_snapshot(s);
  return s;
}

// Writes through this pointer go straight to memory without passing a port. Even bytes are
// characters, odd bytes attributes.
uint8_t* text(Machine& m) {
  return m.linear(0xb8000);
}

TEST(VideoVga, ModeSetLeavesMode3RegistersDacTextAndFont) {
  Machine m;
  // Disturb what the mode set must restore.
  write_crtc(m, 0x11, 0x0e);
  // Register 11h was written first to clear its bit 7, which protects registers 0 to 7. The 55h
  // written to 11h on the way keeps that bit clear.
  for (uint8_t i = 0; i < 0x19; ++i) write_crtc(m, i, 0x55);
  m.out8(0x3c8, 20);
  m.out8(0x3c9, 1);
  text(m)[100] = 'Q';
  m.video_set_mode(3);

  const Snapshot s = vga_snapshot(m);
  constexpr std::array<uint8_t, 0x19> kCrtc = {0x5f, 0x4f, 0x50, 0x82, 0x55, 0x81, 0xbf, 0x1f, 0x00,
                                               0x4f, 0x0d, 0x0e, 0x00, 0x00, 0x00, 0x00, 0x9c, 0x8e,
                                               0x8f, 0x28, 0x1f, 0x96, 0xb9, 0xa3, 0xff};
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.crtc, kCrtc);
  // The ten bits are spread over three registers: FFh in 18h, bit 4 of 07h for bit 8 and bit 6 of
  // 09h for bit 9. At 1023 the split lies below the 400 lines, leaving the screen whole.
  EXPECT_EQ(s.line_compare, 0x3ff);
  EXPECT_EQ(s.start_address, 0);
  EXPECT_EQ(s.preset_row_scan, 0);
  struct Entry {
    int index;
    uint8_t r, g, b;
  };
  // Entry 20 is the brown that text colour 6 uses, 56 to 63 are the bright colours, and the
  // sampled entries from 64 up are black.
  constexpr Entry kDac[] = {{0, 0, 0, 0},     {1, 0, 0, 42},    {7, 42, 42, 42},
                            {20, 42, 21, 0},  {56, 21, 21, 21}, {57, 21, 21, 63},
                            {63, 63, 63, 63}, {64, 0, 0, 0},    {255, 0, 0, 0}};
  for (const Entry& e : kDac) {
    EXPECT_EQ(s.dac[size_t(e.index) * 3], e.r) << e.index;
    EXPECT_EQ(s.dac[size_t(e.index) * 3 + 1], e.g) << e.index;
    EXPECT_EQ(s.dac[size_t(e.index) * 3 + 2], e.b) << e.index;
  }
  ASSERT_EQ(s.text.size(), 32u * 1024);
  for (size_t i = 0; i < s.text.size(); i += 2) {
    ASSERT_EQ(s.text[i], ' ') << i;
    ASSERT_EQ(s.text[i + 1], 0x07) << i;
  }
  EXPECT_EQ(s.cursor.start, 0x0d);
  EXPECT_EQ(s.cursor.end, 0x0e);
  EXPECT_EQ(s.cursor.row, 0);
  EXPECT_EQ(s.cursor.column, 0);
  EXPECT_TRUE(s.cursor.visible);

  // The character generator holds the ROM 8x16 font.
  text(m)[0] = 'A';
  Frame frame;
  m.render(frame);
  const uint32_t grey = video_test::dac_rgb(s.dac.data(), 7);
  // The shift drops the ninth dot, leaving the eight that the font byte describes.
  for (int row = 0; row < 12; ++row)  // above the cursor
    EXPECT_EQ(video_test::cell_dots(frame, row, 0, grey) >> 1, rom_font_8x16()['A' * 16 + row])
        << row;
}

TEST(VideoVga, DacPortsAdvanceEveryThirdValueAndKeepSixBits) {
  Machine m;
  m.out8(0x3c8, 10);
  // Only the low six bits are kept: 41h becomes 1 and FFh becomes 63. Six values fill entries 10
  // and 11, and the index then reads 12.
  for (int v : {0x41, 2, 3, 4, 5, 0xff}) m.out8(0x3c9, uint8_t(v));
  EXPECT_EQ(m.in8(0x3c8), 12);
  m.out8(0x3c8, 255);
  for (int v : {7, 8, 9, 10}) m.out8(0x3c9, uint8_t(v));  // wraps to entry 0

  const Snapshot s = vga_snapshot(m);
  constexpr uint8_t kExpected[] = {1, 2, 3, 4, 5, 63};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.dac[30 + size_t(i)], kExpected[i]) << i;
  EXPECT_EQ(s.dac[765], 7);
  EXPECT_EQ(s.dac[767], 9);
  // The fourth value went to entry 0's red alone, and it counts without waiting for green and
  // blue.
  EXPECT_EQ(s.dac[0], 10);

  // Writing the index here starts a read, whereas 3C8h starts a write.
  m.out8(0x3c7, 10);
  EXPECT_EQ(m.in8(0x3c7), 3);  // read mode
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.in8(0x3c9), kExpected[i]) << i;
  EXPECT_EQ(m.in8(0x3c9), 42);  // then entry 12's red
}

TEST(VideoVga, CrtcDecodesLineCompareAndHonoursTheWriteProtect) {
  Machine m;
  write_crtc(m, 0x18, 0x80);
  write_crtc(m, 0x07, 0x00);  // protected: only bit 4 (line compare bit 8) is taken
  write_crtc(m, 0x09, 0x0f);  // clears line compare bit 9
  write_crtc(m, 0x00, 0x12);  // protected
  Snapshot s = vga_snapshot(m);
  // Mode 3 starts from 3FFh. Clearing bits 8 and 9 leaves the 80h of register 18h.
  EXPECT_EQ(s.line_compare, 0x080);
  // The old 1Fh lost only bit 4; the protected bits kept their values.
  EXPECT_EQ(s.crtc[0x07], 0x0f);
  EXPECT_EQ(s.crtc[0x00], 0x5f);
  m.out8(0x3d4, 0x18);
  EXPECT_EQ(m.in8(0x3d5), 0x80);

  write_crtc(m, 0x07, 0x10);
  write_crtc(m, 0x09, 0x4f);
  // Bit 8 comes back through the still protected register 07h and bit 9 through 09h: 100h + 200h +
  // 80h.
  EXPECT_EQ(vga_snapshot(m).line_compare, 0x380);

  write_crtc(m, 0x11, 0x0e);  // protect off
  write_crtc(m, 0x00, 0x12);
  write_crtc(m, 0x0c, 0x01);
  write_crtc(m, 0x0d, 0x40);
  write_crtc(m, 0x08, 0x23);  // bits 5-6 are not the row scan
  s = vga_snapshot(m);
  EXPECT_EQ(s.crtc[0x00], 0x12);
  // Register 0Ch is the high byte and 0Dh the low one: 140h is cell 320, the start of row 4.
  EXPECT_EQ(s.start_address, 0x140);
  EXPECT_EQ(s.preset_row_scan, 3);
}

TEST(VideoVga, InputStatusFollowsTheBeam) {
  struct Case {
    int line, dot;
    uint8_t status;
  };
  constexpr Case kCases[] = {{0, 0, 0x00},     {0, 737, 0x00},   {0, 738, 0x01},   {0, 899, 0x01},
                             {1, 0, 0x00},     {399, 737, 0x00}, {399, 738, 0x01}, {400, 0, 0x01},
                             {411, 899, 0x01}, {412, 0, 0x09},   {413, 899, 0x09}, {414, 0, 0x01},
                             {448, 899, 0x01}};
  for (const Case& c : kCases)
    for (int64_t frame : {0, 1, 5000})
      EXPECT_EQ(input_status(kMode3Timing, beam_time(frame, c.line, c.dot)), c.status)
          << "frame " << frame << " line " << c.line << " dot " << c.dot;
  // One frame lasts about 14.27 ms, and one line, checked next, about 31.8 microseconds.
  EXPECT_NEAR(1e9 / double(beam_time(1, 0)), 70.087, 0.001);
  EXPECT_NEAR(double(beam_time(0, 1)), 31'778, 1);
}

TEST(VideoVga, RetraceWaitsJumpToTheChangeInFewReads) {
  Machine m;
  run_until(m, beam_time(3, 5));
  int reads = 0;
  while (!(m.in8(0x3da) & 0x08)) ++reads;
  // The read that saw the bit has already added its own cost to the clock; taking it off gives the
  // moment the status was sampled.
  const Nanos seen = m.now() - Machine::kPortCost;
  EXPECT_GE(seen, beam_time(3, 412));
  EXPECT_LT(seen, beam_time(3, 412) + 2 * Machine::kPortCost);
  // Bit 0 changes twice on each displayed line, and a waiting loop may stop at each change, but
  // must not read more often than that.
  EXPECT_LT(reads, 2 * 412);  // a read for each change of bit 0 at most

  reads = 0;
  while (m.in8(0x3da) & 0x08) ++reads;
  EXPECT_LT(m.now() - Machine::kPortCost - beam_time(3, 414), 2 * Machine::kPortCost);
  EXPECT_LE(reads, 2);

  // A single read after a quiet spell does not wait.
  run_until(m, beam_time(4, 420));
  const Nanos before = m.now();
  m.in8(0x3da);
  run_until(m, beam_time(4, 430));
  const Nanos again = m.now();
  EXPECT_EQ(m.in8(0x3da), 0x01);
  // Ten lines lie between the two reads, too far apart for a polling loop. The status would not
  // change until the next frame, yet the clock may advance only by the price of one port access.
  EXPECT_EQ(m.now(), again + Machine::kPortCost);
  EXPECT_GT(again, before);
}

TEST(VideoVga, StartAddressAndPresetRowScanTakeEffectAtTheNextFrame) {
  Machine m;
  // Bit 5 of the start value turns the cursor off, keeping it out of the sampled pixels.
  m.video_set_cursor_shape(0x20, 0);
  // Rows 0, 1 and 2 get attributes 1Fh, 2Fh and 3Fh. The characters are blanks, and each row
  // therefore shows its background, colour 1, 2 or 3.
  for (int cell = 0; cell < 3 * 80; ++cell)
    text(m)[cell * 2 + 1] = uint8_t(0x1f + (cell / 80) * 0x10);
  const Snapshot snapshot = vga_snapshot(m);
  const uint8_t* dac = snapshot.dac.data();
  const uint32_t row0 = video_test::dac_rgb(dac, 1), row1 = video_test::dac_rgb(dac, 2),
                 row2 = video_test::dac_rgb(dac, 3);
  run_until(m, beam_time(1, 100));
  write_crtc(m, 0x0c, 0);
  write_crtc(m, 0x0d, 80);
  write_crtc(m, 0x08, 2);
  EXPECT_EQ(vga_snapshot(m).start_address, 80);  // as written

  Frame frame;
  // Mid-frame the picture still begins at row 0, although the registers already hold the new
  // values.
  m.render(frame);
  EXPECT_EQ(video_test::pixel(frame, 4, 0), row0);
  EXPECT_EQ(video_test::pixel(frame, 4, 14), row0);
  // The last dot of frame 1: even here the new start must not show.
  run_until(m, beam_time(1, 448, 899));
  m.render(frame);
  EXPECT_EQ(video_test::pixel(frame, 4, 0), row0);
  run_until(m, beam_time(2, 0));
  m.render(frame);
  EXPECT_EQ(video_test::pixel(frame, 4, 0), row1);
  EXPECT_EQ(video_test::pixel(frame, 4, 14), row2);
}

TEST(VideoVga, DisplayGenerationChangesOnlyWithThePicture) {
  Machine m;
  Vga& vga = m.vga();
  m.video_set_cursor_shape(0x20, 0);  // a blinking cursor would change it every 8 frames
  const uint64_t g0 = vga.display_generation(std::nullopt);
  // Asking must not itself move the number.
  EXPECT_EQ(vga.display_generation(std::nullopt), g0);
  EXPECT_EQ(vga.next_display_flip(), kNever);  // a still picture
  run_until(m, beam_time(40, 0));
  EXPECT_EQ(vga.display_generation(std::nullopt), g0);

  text(m)[80 * 2 * 37] = 'x';  // below the screen
  EXPECT_EQ(vga.display_generation(std::nullopt), g0);
  // Row 24 is the last one on the screen.
  text(m)[80 * 2 * 24] = 'x';
  const uint64_t g1 = vga.display_generation(std::nullopt);
  EXPECT_NE(g1, g0);
  // A DAC write counts even though no cell on the screen uses entry 1 at this point.
  m.out8(0x3c8, 1);
  m.out8(0x3c9, 9);
  const uint64_t g2 = vga.display_generation(std::nullopt);
  EXPECT_NE(g2, g1);
  // The pointer's cell is part of the picture, and passing one must give a new number.
  const uint64_t g3 = vga.display_generation(uint16_t{5});
  EXPECT_NE(g3, g2);
  EXPECT_EQ(vga.display_generation(uint16_t{5}), g3);

  text(m)[1] = 0x87;  // a blinking cell: the phase flips every 16 frames
  const uint64_t g4 = vga.display_generation(uint16_t{5});
  // The clock is in frame 40; phases change at multiples of 16, which makes 48 the next.
  EXPECT_EQ(vga.next_display_flip(), beam_time(48, 0));  // the host shows the flip then
  run_until(m, beam_time(47, 0));
  EXPECT_EQ(vga.display_generation(uint16_t{5}), g4);  // frames 32-47 share a phase
  run_until(m, beam_time(48, 0));
  EXPECT_NE(vga.display_generation(uint16_t{5}), g4);

  write_crtc(m, 0x0d, 80);
  const uint64_t g6 = vga.display_generation(uint16_t{5});
  // One frame on, the blink phase is still that of frames 48 to 63, leaving the new start address
  // as the only change.
  run_until(m, m.now() + beam_time(1, 0));
  EXPECT_NE(vga.display_generation(uint16_t{5}), g6);  // the latched start moved
}

TEST(VideoVga, MousePointerShowsOverItsCellAndMovesTheGeneration) {
  Machine m;
  m.video_set_cursor_shape(0x20, 0);
  uint8_t* cell = text(m) + (3 * 80 + 10) * 2;  // row 3, column 10
  cell[0] = 'M';
  cell[1] = 0x1e;
  m.mouse_reset();
  m.mouse_show();
  // Mouse positions count 8 units to a cell both across and down, though a cell is drawn 16 lines
  // high.
  m.mouse_move_to(10 * 8, 3 * 8);
  const uint64_t before = m.display_generation();
  Frame frame;
  m.render(frame);
  EXPECT_EQ(cell[1], 0x1e);  // memory keeps the cell
  // 1E4Dh AND 77FFh XOR 7700h = 614Dh: yellow on blue becomes blue on brown.
  const Snapshot snapshot = vga_snapshot(m);
  const uint8_t* dac = snapshot.dac.data();
  // Background 6 is looked up as entry 20, where the attribute palette sends it.
  const uint32_t blue = video_test::dac_rgb(dac, 1), brown = video_test::dac_rgb(dac, 20);
  for (int r = 0; r < 16; ++r) {
    const uint8_t glyph = rom_font_8x16()['M' * 16 + r];
    EXPECT_EQ(video_test::cell_dots(frame, 3 * 16 + r, 10, blue) >> 1, glyph) << r;
    // Each of the eight dots is either blue or brown, making the brown mask the glyph's
    // complement.
    EXPECT_EQ(video_test::cell_dots(frame, 3 * 16 + r, 10, brown) >> 1, uint8_t(~glyph)) << r;
  }
  m.mouse_move_to(11 * 8, 3 * 8);
  EXPECT_NE(m.display_generation(), before);
  m.mouse_hide();
  m.render(frame);
  // The top line of the M is blank, and all nine dots therefore show the background of the
  // unchanged attribute 1Eh.
  EXPECT_EQ(video_test::cell_dots(frame, 3 * 16, 10, blue),
            0x1ff);  // the blue background again
}

}  // namespace
}  // namespace zeb4::platform
