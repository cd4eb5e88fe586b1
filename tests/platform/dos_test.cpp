// DOS files in the current directory and the memory allocator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake_host.h"
#include "platform/dos_memory.h"
#include "platform/machine.h"

namespace zeb4::platform {
namespace {

// Gives each test its own folder, named after the running test, so that tests don't see each
// other's files. The main file holds the ten digits in order, so each byte read shows the offset
// it came from.
class DosFilesTest : public ::testing::Test {
 protected:
  DosFilesTest() {
    directory = std::filesystem::path(::testing::TempDir()) /
                ("zeb4_dos_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(directory / "SUB");
    std::ofstream(directory / "Zeb-4.exe", std::ios::binary) << "0123456789";
    std::ofstream(directory / "SUB" / "INNER.TXT") << "x";
    MachineConfig config;
    config.dos_directory = directory;
    machine = std::make_unique<Machine>(config);
  }
  ~DosFilesTest() override { std::filesystem::remove_all(directory); }

  std::filesystem::path directory;
  std::unique_ptr<Machine> machine;
};

TEST_F(DosFilesTest, OpensCaseInsensitivelyAndRefusesOtherPlaces) {
  for (const char* name : {"ZEB-4.EXE", "zeb-4.exe", "Zeb-4.Exe"}) {
    const auto handle = machine->dos_open(name, 0);
    ASSERT_TRUE(handle) << name;
    // DOS keeps handles 0 to 4 for the standard devices, so files start at 5.
    EXPECT_GE(*handle, 5);
    EXPECT_TRUE(machine->dos_close(*handle));
  }
  // SUB\INNER.TXT exists, so it is refused for its path and not because it is missing; SUB itself
  // is a folder, not a file.
  for (const char* name : {"C:ZEB-4.EXE", "SUB\\INNER.TXT", "SUB/INNER.TXT", "..\\ZEB-4.EXE", "..",
                           "SUB", "MISSING.DAT", "ZEB-?.EXE", ""})
    EXPECT_FALSE(machine->dos_open(name, 0)) << name;
  EXPECT_FALSE(machine->dos_open("ZEB-4.EXE", 2));  // read-only platform
  // Every handle opened above is closed again, so 5 names no open file.
  EXPECT_FALSE(machine->dos_close(5));
}

TEST_F(DosFilesTest, ReadsSeeksAndStopsAtTheEnd) {
  const auto handle = machine->dos_open("ZEB-4.EXE", 0);
  ASSERT_TRUE(handle);
  // The second argument is the DOS seek origin: 0 the start, 1 the current position, 2 the end.
  EXPECT_EQ(machine->dos_seek(*handle, 0, 6), 6u);
  uint8_t buffer[8] = {};
  EXPECT_EQ(machine->dos_read(*handle, 8, buffer), 4);  // fewer at the end of the file
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "6789");
  EXPECT_EQ(machine->dos_read(*handle, 8, buffer), 0);
  // Three back from the end of ten bytes is 7; the next seek goes from there to 0, and one more
  // step back would pass the start and fails.
  EXPECT_EQ(machine->dos_seek(*handle, 2, -3), 7u);
  EXPECT_EQ(machine->dos_seek(*handle, 1, -7), 0u);
  EXPECT_FALSE(machine->dos_seek(*handle, 1, -1));
  // A position past the end is allowed; reading there gives 0 bytes, not an error.
  EXPECT_EQ(machine->dos_seek(*handle, 0, 100), 100u);
  EXPECT_EQ(machine->dos_read(*handle, 8, buffer), 0);
  // Into emulated memory; the offset wraps inside the segment.
  machine->dos_seek(*handle, 0, 0);
  EXPECT_EQ(machine->dos_read(*handle, 4, FarPtr{0xfffe, 0x5000}), 4);
  EXPECT_EQ(*machine->linear(0x5fffe), '0');
  EXPECT_EQ(*machine->linear(0x5ffff), '1');
  // Offset fffeh + 2 wraps to 0, so the third byte lands at 5000:0000 and not at linear 60000h.
  EXPECT_EQ(*machine->linear(0x50000), '2');
  EXPECT_EQ(*machine->linear(0x50001), '3');
  machine->dos_close(*handle);
  // A closed handle gives no value at all, unlike the 0 that marks the end of the file.
  EXPECT_FALSE(machine->dos_read(*handle, 1, buffer));
}

TEST_F(DosFilesTest, HandlesRunOut) {
  std::vector<uint16_t> handles;
  while (auto h = machine->dos_open("zeb-4.exe", 0)) handles.push_back(*h);
  // The usual DOS table of 20 handles less the five standard ones.
  EXPECT_EQ(handles.size(), 15u);
  machine->dos_close(handles[3]);
  // The freed handle is the only one left, so the next open must return it.
  EXPECT_EQ(machine->dos_open("zeb-4.exe", 0), handles[3]);
}

TEST(DosMemory, ProgramBlockShrinksThenAllocationsRunOut) {
  MachineConfig config;
  config.conventional_paragraphs = 0x2000;
  Machine machine(config);
  const uint16_t psp = machine.psp_segment();
  EXPECT_FALSE(machine.dos_allocate(1));  // the program holds everything at start
  const FarPtr top = machine.stack_top();
  // Paragraphs from the PSP up to and including the one that holds the stack top.
  const auto size = uint16_t(top.seg + top.off / 16 - psp + 1);
  ASSERT_TRUE(machine.dos_resize(psp, size));
  const uint16_t free = machine.dos_largest_free();
  EXPECT_EQ(free, 0x2000 - size - 1);  // one paragraph for the free block's header
  const auto a = machine.dos_allocate(0x400);
  ASSERT_TRUE(a);
  // The header takes the paragraph at psp + size, so the usable memory starts one after it.
  EXPECT_EQ(*a, psp + size + 1);
  // Takes all that remains: 400h went to the first block and one paragraph to the header of this
  // one.
  const auto b = machine.dos_allocate(uint16_t(free - 0x400 - 1));
  ASSERT_TRUE(b);
  EXPECT_EQ(machine.dos_largest_free(), 0);
  EXPECT_FALSE(machine.dos_allocate(1));
  EXPECT_TRUE(machine.dos_release(*a));
  EXPECT_FALSE(machine.dos_release(*a));
  // The second block is still in use, so the freed 400h can't join any other free space.
  EXPECT_EQ(machine.dos_largest_free(), 0x400);
  EXPECT_FALSE(machine.dos_allocate(0x401));
  EXPECT_TRUE(machine.dos_release(*b));
  EXPECT_EQ(machine.dos_largest_free(), free);  // neighbours merge again
  // Growing over the free block also gains its header paragraph, so size + free + 1 is the most
  // that fits and one more fails.
  EXPECT_FALSE(machine.dos_resize(psp, uint16_t(size + free + 2)));
  EXPECT_TRUE(machine.dos_resize(psp, uint16_t(size + free + 1)));
}

TEST(DosMemory, ResizeGrowsIntoAFreeNeighbourOnly) {
  // The arena runs from segment 1000h up to 2000h and starts as one block, which must shrink
  // before anything can be allocated.
  DosMemory arena(0x1000, 0x2000);
  ASSERT_TRUE(arena.resize(0x1000, 0x100));
  const auto a = arena.allocate(0x100);
  const auto b = arena.allocate(0x100);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(arena.resize(*a, 0x200));  // b is in the way
  EXPECT_TRUE(arena.resize(*a, 0x80));
  EXPECT_EQ(arena.block_size(*a), 0x80);
  // The paragraphs given up by the shrink lie right behind the block, so it can grow back to 100h
  // with its neighbour still in place.
  EXPECT_TRUE(arena.resize(*a, 0x100));
  EXPECT_TRUE(arena.release(*b));
  EXPECT_TRUE(arena.resize(*a, 0x300));
  EXPECT_EQ(arena.largest_free(), 0x2000 - 0x1000 - 0x100 - 1 - 0x300 - 1);
  // 1234h lies inside the block at 1101h, but only the start of a block names it.
  EXPECT_FALSE(arena.resize(0x1234, 1));
}

TEST(DosMisc, PrintStopsAtTheDollarAndWritesAtTheCursor) {
  testing::FakeHost host;
  Machine machine({}, &host);
  machine.video_set_mode(3);
  const char text[] = "Hi\r\n$not this";
  std::copy(std::begin(text), std::end(text), machine.linear(0x6000));
  // 0000:0600 would be linear 600h, while segment 600h with offset 0 is 6000h, where the text was
  // copied; FarPtr takes the offset first.
  machine.dos_print(FarPtr{0x0000, 0x0600});
  machine.dos_print(std::string_view("ok$no"));
  const uint8_t* screen = machine.linear(0xb8000);
  EXPECT_EQ(screen[0], 'H');
  EXPECT_EQ(screen[2], 'i');
  // A text row is 80 cells of two bytes, character then attribute, hence 160 bytes to the next row
  // and 2 to the next character.
  EXPECT_EQ(screen[160], 'o');  // the next row, after CR LF
  EXPECT_EQ(screen[162], 'k');
  EXPECT_EQ(host.console, "");  // a running program's prints stay on its screen
}

TEST(DosMisc, AFailureExitHandsItsMessageToTheTerminal) {
  // What DOS printed since the last cursor placement, mode set or key read
  // is the message a failure exit leaves; a normal end hands over nothing.
  for (const uint8_t status : {uint8_t{0}, uint8_t{1}}) {
    testing::FakeHost host;
    Machine machine({}, &host);
    machine.dos_print(std::string_view("Title$"));
    // Placing the cursor drops "Title" from the kept message, so only the later print can reach
    // the console.
    machine.video_set_cursor_position(0, 5, 0);
    machine.dos_print(std::string_view("Error loading Module file.\n\r$"));
    EXPECT_THROW(machine.dos_exit(status), ProgramExit);
    EXPECT_EQ(host.console, status ? "Error loading Module file.\n\r" : "") << int{status};
  }
}

TEST(DosMisc, CommandTailAndExit) {
  MachineConfig config;
  config.command_tail = " nosb";
  Machine machine(config);
  EXPECT_EQ(machine.dos_command_tail(), " nosb");
  const uint8_t* psp = machine.linear(uint32_t{machine.psp_segment()} << 4);
  // The PSP holds the tail's length at 80h, its text from 81h and then a carriage return that the
  // length leaves out: 81h + 5 = 86h.
  EXPECT_EQ(psp[0x80], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(psp + 0x81), 5), " nosb");
  EXPECT_EQ(psp[0x86], 0x0d);
  try {
    machine.dos_exit(3);
    // Reached only if dos_exit returns; it must leave by throwing ProgramExit.
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 3);
  }
}

}  // namespace
}  // namespace zeb4::platform
