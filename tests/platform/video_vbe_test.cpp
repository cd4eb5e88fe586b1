// VBE mode 101h: the mode information, the mode set and window A's banking.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/machine.h"
#include "platform/vga.h"
#include "video_test_support.h"

namespace zeb4::platform {
namespace {

// Runs a Machine in VBE mode 101h and checks that what goes in through the 64 KB window comes out
// at the right place in the picture. Bytes arrive by DOS reads or by direct writes through
// linear(), after vbe_set_window has chosen the part of video memory they land in. To read them
// back, a test loads a DAC of distinct colours, renders, and lets shown_byte turn each pixel into
// its byte again.
constexpr uint32_t kWindow = 0xa0000;
// 307,200 bytes: four full windows and 45,056 bytes of a fifth.
constexpr uint32_t kPictureBytes = 640 * 480;

uint16_t word(const uint8_t* p, int offset) {
  return uint16_t(p[offset] | p[offset + 1] << 8);
}

// The terms in offset / 65536 and offset / 640 tell windows and rows apart. The first alone
// repeats in each window: offset 0 gives 0, but offset 65536 gives 0 + 3 + 102 = 105.
uint8_t picture_byte(uint32_t offset) {
  return uint8_t(offset * 7 + offset / 65536 * 3 + offset / 640);
}

// A DAC in which every entry has its own colour, so pixels read back as bytes.
void load_distinct_dac(Machine& m) {
  // One index write is enough, as the DAC steps to the next entry after every third value.
  m.out8(0x3c8, 0);
  for (int i = 0; i < 256; ++i) {
    m.out8(0x3c9, uint8_t(i % 64));
    m.out8(0x3c9, uint8_t(i / 64 * 16));
    m.out8(0x3c9, 0);
  }
}

// Undoes load_distinct_dac. Byte 130 is loaded as red 2, green 32; the green is two steps of 16,
// giving 2 + 2 * 64 = 130. The offset serves as pixel index because the frame holds one pixel for
// each byte, row after row.
uint8_t shown_byte(const Frame& frame, uint32_t offset) {
  const uint32_t rgb = frame.rgb[offset];
  const uint8_t red = dac_to_8bit(0) == (rgb >> 16) ? 0 : uint8_t((rgb >> 18) & 63);
  return uint8_t(red + ((rgb >> 8) & 0xff) / dac_to_8bit(16) * 64);
}

// Needs a running test, whose name goes into the path. The destructor removes the folder even when
// a failed ASSERT leaves the test early.
struct TempDirectory {
  std::filesystem::path path;
  TempDirectory() {
    path = std::filesystem::temp_directory_path() /
           ("zeb4_video_vbe_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(path);
  }
  ~TempDirectory() { std::filesystem::remove_all(path); }
};

TEST(VideoVbe, ModeInformationDescribes640x480x256) {
  for (const uint16_t granularity : {uint16_t{64}, uint16_t{4}, uint16_t{1}}) {
    MachineConfig config;
    config.vbe_granularity_kb = granularity;
    Machine m(config);
    std::array<uint8_t, 256> info{};
    // 4Fh in the low byte means the function is supported; a high byte of 0 is success and 1 is
    // failure.
    ASSERT_EQ(m.vbe_mode_info(0x101, info.data()), 0x004f);
    EXPECT_EQ(word(info.data(), 4), granularity);
    EXPECT_EQ(word(info.data(), 0) & 0x19, 0x19);  // supported, colour, graphics
    EXPECT_EQ(info[2] & 0x07, 0x07);               // window A readable and writable
    EXPECT_EQ(word(info.data(), 6), 64);
    EXPECT_EQ(word(info.data(), 8), 0xa000);
    EXPECT_EQ(word(info.data(), 0x10), 640);
    EXPECT_EQ(word(info.data(), 0x12), 640);
    EXPECT_EQ(word(info.data(), 0x14), 480);
    EXPECT_EQ(info[0x18], 1);
    EXPECT_EQ(info[0x19], 8);
  }
  Machine m;
  std::array<uint8_t, 256> info{};
  EXPECT_EQ(m.vbe_mode_info(0x103, info.data()), 0x014f);
}

TEST(VideoVbe, ReadsIntoEachWindowLandAtItsPlaceInVideoMemory) {
  // Declared before the machines, and hence removed only after they are gone.
  TempDirectory dir;
  {
    std::ofstream file(dir.path / "PICTURE.RAW", std::ios::binary);
    // Five whole windows, 20,480 bytes more than the screen shows, which lets the last window be
    // filled completely too.
    for (uint32_t i = 0; i < 5 * 65536; ++i) file.put(char(picture_byte(i)));
  }
  for (const uint16_t granularity : {uint16_t{64}, uint16_t{4}, uint16_t{1}}) {
    SCOPED_TRACE(granularity);
    MachineConfig config;
    config.vbe_granularity_kb = granularity;
    config.dos_directory = dir.path;
    Machine m(config);
    ASSERT_EQ(m.vbe_set_mode(0x101), 0x004f);
    load_distinct_dac(m);
    const auto handle = m.dos_open("picture.raw", 0);
    ASSERT_TRUE(handle);
    for (uint16_t w = 0; w < 5; ++w) {
      // The position counts granularity units, not windows: window 3 is position 3 at 64 KB, 48 at
      // 4 KB and 192 at 1 KB.
      ASSERT_EQ(m.vbe_set_window(0, uint16_t(w * 64 / granularity)), 0x004f);
      // Two halves: a DOS read moves at most FFFFh bytes.
      ASSERT_EQ(m.dos_read(*handle, 0x8000, FarPtr{0x0000, 0xa000}), 0x8000);
      // The file position carries on from the first half; only the target offset moves, to
      // A000:8000.
      ASSERT_EQ(m.dos_read(*handle, 0x8000, FarPtr{0x8000, 0xa000}), 0x8000);
    }
    m.dos_close(*handle);
    Frame frame;
    m.render(frame);
    ASSERT_EQ(frame.width, 640);
    // 331 shares no factor with 640, and the 929 samples therefore touch every column.
    for (uint32_t offset = 0; offset < kPictureBytes; offset += 331)
      ASSERT_EQ(shown_byte(frame, offset), picture_byte(offset)) << offset;

    // Moving the window shows that part of video memory in A000:0000.
    ASSERT_EQ(m.vbe_set_window(0, uint16_t(64 / granularity)), 0x004f);
    EXPECT_EQ(*m.linear(kWindow), picture_byte(65536));
    EXPECT_EQ(*m.linear(kWindow + 0xffff), picture_byte(2 * 65536 - 1));
  }
}

TEST(VideoVbe, OverlappingWindowsKeepDirectWrites) {
  MachineConfig config;
  config.vbe_granularity_kb = 4;
  Machine m(config);
  ASSERT_EQ(m.vbe_set_mode(0x101), 0x004f);
  ASSERT_EQ(m.vbe_set_window(0, 1), 0x004f);  // 4 KB up
  *m.linear(kWindow) = 0x11;                  // video memory 4096
  *m.linear(kWindow + 0xf000) = 0x22;         // video memory 65536
  // The two positions share 60 KB, and bytes written directly at the old one must appear at their
  // new offset: video memory 4096 is now window offset 1000h.
  ASSERT_EQ(m.vbe_set_window(0, 0), 0x004f);
  EXPECT_EQ(*m.linear(kWindow + 0x1000), 0x11);
  *m.linear(kWindow + 0x1001) = 0x33;
  ASSERT_EQ(m.vbe_set_window(0, 16), 0x004f);  // 64 KB up
  EXPECT_EQ(*m.linear(kWindow), 0x22);

  load_distinct_dac(m);
  Frame frame;
  m.render(frame);
  // The picture is the same wherever the window stands, and now includes the bytes written through
  // earlier positions.
  EXPECT_EQ(shown_byte(frame, 4096), 0x11);
  EXPECT_EQ(shown_byte(frame, 4097), 0x33);
  EXPECT_EQ(shown_byte(frame, 65536), 0x22);
  Snapshot s;
  m.vga().fill_snapshot(s);
  EXPECT_EQ(s.mode, 0x101);
  // Reported in granularity units: 16 * 4 KB is 65536.
  EXPECT_EQ(s.vbe_window.position, 16);
  EXPECT_EQ(s.vbe_window.granularity_kb, 4);

  // A direct write shows without moving the window.
  const uint64_t generation = m.display_generation();
  *m.linear(kWindow + 5) = 0x44;
  // No port or VBE call announces such a write; the generation has to notice the changed memory
  // itself.
  EXPECT_NE(m.display_generation(), generation);
  m.render(frame);
  EXPECT_EQ(shown_byte(frame, 65536 + 5), 0x44);
}

TEST(VideoVbe, ModeSetClearsVideoMemoryAndBadWindowsFail) {
  Machine m;
  ASSERT_EQ(m.vbe_set_mode(0x101), 0x004f);
  ASSERT_EQ(m.vbe_set_window(0, 3), 0x004f);
  *m.linear(kWindow + 100) = 0x77;
  // Setting the mode that is already active must clear the memory as well.
  ASSERT_EQ(m.vbe_set_mode(0x101), 0x004f);
  EXPECT_EQ(*m.linear(kWindow + 100), 0);
  load_distinct_dac(m);
  Frame frame;
  m.render(frame);
  for (uint32_t offset = 0; offset < kPictureBytes; offset += 97)
    ASSERT_EQ(shown_byte(frame, offset), 0) << offset;

  EXPECT_EQ(m.vbe_set_window(1, 0), 0x014f);  // no window B
  EXPECT_EQ(m.vbe_set_window(0, 8), 0x014f);  // past video memory
  // Bit 14 of the mode number asks for the linear frame buffer.
  EXPECT_EQ(m.vbe_set_mode(0x4101), 0x014f);  // no linear frame buffer
  // The refused calls leave the machine able to change mode, and text mode is reachable through
  // the same call.
  EXPECT_EQ(m.vbe_set_mode(0x3), 0x004f);
  Snapshot s;
  m.vga().fill_snapshot(s);
  EXPECT_EQ(s.mode, 3);
}

}  // namespace
}  // namespace zeb4::platform
