/*
 * Runs the tool's commands and the functions behind them on generated input and checks exit
 * statuses, messages and exact bytes. Most of the tests start from a content folder or from
 * fixture_container(), then follow the data through build, check, list, extract or render. Damaged
 * input is made by patching single bytes at known offsets, so that a message can be tied to its
 * cause. The files a test makes lie under root_, the scratch folder of its fixture. A status of 0
 * stands for success, 1 for bad files and 2 for bad usage.
 */
#include "zeb4-tool/container/container.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cells.h"
#include "command_run.h"
#include "fixtures.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/importers/module_import.h"

namespace zeb4::tool {
namespace {

namespace fs = std::filesystem;

using test::run;
using ContainerTest = test::ScratchTest;

using test::fixture_container;

// The second build reads what extract wrote, not the original sources. Equal bytes therefore show
// that extracting loses nothing and that building from extracted items changes nothing, padding
// included.
TEST_F(ContainerTest, BuildThenExtractThenBuildIsIdentical) {
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  const fs::path first = root_ / "first.exe";
  std::string report;
  ASSERT_EQ(run(build_command(), {content.string(), "-o", first.string()}, &report), 0);
  // One line per slot with its source and padding, and a summary.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 77) << report;
  // The second item is written with 15 samples, and the container holds it with a 31-sample
  // header: 1084 + 4 patterns of 1024 + 3000 sample bytes = 8180. The slot runs from 70492 to
  // 120492, 50000 bytes, which leaves 41820 of padding.
  EXPECT_NE(report.find("song-2.mod padding  41820  converted from 15 samples to M.K."),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("blank-row"), std::string::npos);
  const Bytes built = read_file(first);
  ASSERT_EQ(built.size(), control::kContainerBytes);
  EXPECT_TRUE(check_container(built).empty());

  ASSERT_EQ(run(extract_command(), {first.string(), (root_ / "out").string()}), 0);
  const fs::path second = root_ / "second.exe";
  ASSERT_EQ(run(build_command(), {(root_ / "out").string(), "-o", second.string()}), 0);
  EXPECT_TRUE(read_file(second) == built);
}

TEST_F(ContainerTest, BuiltContainerStartsWithTheDosProgramAndHasTheBlankRow) {
  const Bytes& container = fixture_container();
  ASSERT_EQ(container.size(), control::kContainerBytes);
  EXPECT_EQ(container[0], 'M');
  EXPECT_EQ(container[1], 'Z');
  // The DOS header counts 512-byte pages at offset 4 and the bytes used in the last page at offset
  // 2. The last page is counted by its used bytes, hence pages - 1.
  const uint32_t pages = read_le16(container, 4), last = read_le16(container, 2);
  EXPECT_EQ((pages - 1) * 512 + last, control::kProgramBytes);
  // The header size is stored in 16-byte paragraphs, so 32 of them put the program image at file
  // offset 512, where the next line starts reading.
  EXPECT_EQ(read_le16(container, 8) * 16u, 512u);
  // 88 bytes are enough for the 14 code bytes and the 58 bytes of message with its line end and
  // dollar sign.
  const std::string image(container.begin() + 512, container.begin() + 600);
  // mov dx, 14 then int 21h 09h prints the message that follows the 14 code bytes.
  EXPECT_EQ(image.substr(0, 9), std::string("\x0E\x1F\xBA\x0E\x00\xB4\x09\xCD\x21", 9));
  // DOS function 09h prints up to the dollar sign, so it must follow the text.
  EXPECT_EQ(image.find("This is a ZEB-4 magazine. Open it with the zeb4 reader.\r\n$"), 14u);
  // 160 bytes are 80 cells of two bytes, the character first and its attribute second.
  for (uint32_t i = 0; i < 160; i += 2) {
    EXPECT_EQ(container[control::kBlankRowOffset + i], 0x20);
    EXPECT_EQ(container[control::kBlankRowOffset + i + 1], 0x0F);
  }
  // Every module came out as a 31-sample "M.K." module of its slot's size.
  for (uint32_t offset : control::kSongOffsets) {
    EXPECT_EQ(std::string(container.begin() + offset + 1080, container.begin() + offset + 1084),
              "M.K.");
  }
}

// Two items are spoiled at once, so the test also shows that a build goes on after the first bad
// item and names both.
TEST_F(ContainerTest, FailedBuildLeavesTheExistingContainerUntouched) {
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  const fs::path output = root_ / "ZEB-4.EXE";
  test::write_text(output, "the old container");
  // A module too long for its slot, and a missing picture.
  write_file(content / "song-1.mod", test::make_module({{60000}}, 1));
  fs::remove(content / "shot-3.png");
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(build_command(), {content.string(), "-o", output.string()}), 1);
  const std::string errors = testing::internal::GetCapturedStderr();
  // 1084 bytes of header, one pattern of 1024 and 60000 sample bytes make 62108.
  EXPECT_NE(errors.find("song-1.mod: the module is 62108 bytes, its slot holds 25064"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("shot-3.png: missing"), std::string::npos) << errors;
  const Bytes kept = read_file(output);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the old container");
  // A build that fails must also take its temporary file away, not just spare the old output.
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".zeb4-")) << entry.path();
  }
}

// The first folder holds nothing but options.txt. The build can succeed only if the other items
// are still looked up in the second folder.
TEST_F(ContainerTest, FirstFolderThatHoldsANameWins) {
  const fs::path base = root_ / "base", over = root_ / "over";
  test::write_content_folder(base);
  fs::create_directories(over);
  test::write_text(over / "options.txt", "@center override\n");
  BuildResult result = build_container({over, base});
  ASSERT_TRUE(result.errors.empty());
  const auto row = *control::find_item("options");
  // 4000 bytes are one text screen: 25 rows of 80 two-byte cells.
  const Bytes screen(result.container.begin() + row.offset,
                     result.container.begin() + row.offset + 4000);
  // The word has 8 letters, so centring it in 80 columns leaves (80 - 8) / 2 = 36 spaces before
  // it.
  EXPECT_EQ(test::row_text(screen, 0), std::string(36, ' ') + "override");
}

TEST_F(ContainerTest, CheckReportsEachKindOfProblem) {
  // The test damages its own copy. It is checked unharmed first, so the problems found later come
  // from the patches below.
  Bytes container = fixture_container();
  EXPECT_TRUE(check_container(container).empty());

  // Each patch goes to a different slot, which keeps one damage from hiding another.
  const uint32_t song2 = control::kSongOffsets[1];
  std::copy_n("XXXX", 4, container.begin() + song2 + 1080);  // signature
  container[control::kSongOffsets[2] + 950] = 0;             // song length
  // Sample records start at module offset 20, and the volume is byte 25 of a record.
  container[control::kSongOffsets[3] + 20 + 25] = 65;        // volume
  // The order table starts at 952. Patterns count from 0, so an entry of 70 means 71 patterns, and
  // the size worked out from the header grows with it. That is why song-5 has two expected
  // messages.
  container[control::kSongOffsets[4] + 952 + 5] = 70;        // 71 patterns: too many, and the size
  // This is the high byte of a big-endian length in words: 8000h words are 65,536 bytes.
  container[control::kSongOffsets[5] + 20 + 22] = 0x80;      // a sample of 65,536 bytes or more
  // Palette entries take three bytes each, so byte 7 belongs to entry 7 / 3 = 2. Values go up to
  // 63.
  container[control::kIntroPalette1 + 7] = 64;               // palette value
  container[control::kBlankRowOffset + 1] = 0x07;            // blank row
  const auto problems = check_container(container);
  const char* kExpected[] = {
      "song-2 at 70492: no \"M.K.\" signature at module offset 1080",
      "song-3 at 120492: song length 0 is outside 1..128",
      "song-4 at 195604: sample 1 has volume 65, at most 64",
      "song-5 at 294908: the module's header gives",
      "song-5 at 294908: the order table uses 71 patterns, the reader loads at most 63",
      "song-6 at 413780: sample 1 is",
      "intro-1 at 1394888: palette entry 2 has value 64, above 63 (1 values in all)",
      "blank-row at 1354728: cell 0 is not a space with attribute 0Fh",
  };
  for (const char* expected : kExpected) {
    // The match is on the start of a message, as some expected texts stop before the varying part.
    // Further problems in the list do not fail the test.
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.rfind(expected, 0) == 0;
    })) << expected;
  }

  Bytes short_file(container.begin(), container.begin() + 100000);
  // The size problem has to come first, ahead of whatever else a cut file brings up.
  const auto short_problems = check_container(short_file);
  EXPECT_EQ(short_problems.front(), "the file is 100000 bytes, a container is 4,790,728");
}

TEST_F(ContainerTest, CheckCommandPrintsOneLinePerProblemAndExitsOne) {
  Bytes container = fixture_container();
  const fs::path file = root_ / "c.exe";
  write_file(file, container);
  std::string out;
  EXPECT_EQ(run(check_command(), {file.string()}, &out), 0);
  EXPECT_NE(out.find("no problems"), std::string::npos);
  container[control::kClosingPalette] = 200;
  container[control::kBlankRowOffset] = 'x';
  write_file(file, container);
  EXPECT_EQ(run(check_command(), {file.string()}, &out), 1);
  // Two problem lines and the summary line make three.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
  EXPECT_NE(out.find("2 problem(s)"), std::string::npos) << out;
}

TEST_F(ContainerTest, ListDescribesEverySlot) {
  const auto lines = list_container(fixture_container());
  ASSERT_EQ(lines.size(), control::kCatalogue.size());
  EXPECT_NE(lines[0].find("\"test module\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("patterns"), std::string::npos) << lines[0];
  // Item 8 is written as ten rows of raw cells that run through the alphabet, so 10 of its 73 rows
  // are used. Item 10, two checks down, comes from markup. Changing the order of formats in
  // write_content_folder changes these texts.
  EXPECT_NE(lines[7].find("73 rows (10 used): \"ABCDEFGHIJ"), std::string::npos) << lines[7];
  EXPECT_NE(lines[9].find("70 rows (6 used): \"consoles-2 The first paragraph"), std::string::npos)
      << lines[9];
  EXPECT_NE(lines[64].find(" colours"), std::string::npos) << lines[64];
}

TEST_F(ContainerTest, CommandsRefuseBadUsageAndBadFiles) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(build_command(), {"-o", "x"}), 2);
  EXPECT_EQ(run(build_command(), {root_.string()}), 2);
  EXPECT_EQ(run(check_command(), {}), 2);
  EXPECT_EQ(run(extract_command(), {"only-one"}), 2);
  // Ending this capture before the next one starts is required: GoogleTest allows one stderr
  // capture at a time.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("usage: zeb4-tool extract FILE DIR"),
            std::string::npos);
  std::string help;
  // Help that was asked for is a success and arrives as normal output, unlike the usage text after
  // a mistake.
  EXPECT_EQ(run(list_command(), {"--help"}, &help), 0);
  EXPECT_NE(help.find("usage: zeb4-tool list FILE"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(check_command(), {(root_ / "nothing").string()}), 1);
  EXPECT_EQ(run(build_command(), {(root_ / "nothing").string(), "-o", (root_ / "x").string()}), 1);
  test::write_text(root_ / "short", "abc");
  EXPECT_EQ(run(extract_command(), {(root_ / "short").string(), (root_ / "out").string()}), 1);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("nothing: No such file or directory"), std::string::npos) << errors;
  EXPECT_NE(errors.find("short: the file is 3 bytes"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(root_ / "x"));
}

}  // namespace
}  // namespace zeb4::tool

namespace zeb4::tool {
namespace {

TEST_F(ContainerTest, RenderPlaysAModuleFileOrASongSlotAlike) {
  const Bytes& container = fixture_container();
  write_file(root_ / "ZEB-4.EXE", container);
  const auto song = control::kCatalogue[0];
  write_file(root_ / "song.mod",
             Bytes(container.begin() + song.offset, container.begin() + song.offset + song.length));
  ASSERT_EQ(run(render_command(), {(root_ / "song.mod").string(), "--seconds", "2", "-o",
                                   (root_ / "a.wav").string()}),
            0);
  ASSERT_EQ(run(render_command(), {(root_ / "ZEB-4.EXE").string(), "--song", "1", "--seconds", "2",
                                   "-o", (root_ / "b.wav").string()}),
            0);
  ASSERT_EQ(run(render_command(), {(root_ / "song.mod").string(), "--seconds", "1", "--rate",
                                   "8000", "-o", (root_ / "c.wav").string()}),
            0);
  const Bytes a = read_file(root_ / "a.wav"), b = read_file(root_ / "b.wav");
  const Bytes c = read_file(root_ / "c.wav");
  constexpr size_t kHeader = 44;
  // 44 header bytes, then 2 seconds at the default 16000 samples a second, one byte each.
  ASSERT_EQ(a.size(), kHeader + 2 * 16000);
  EXPECT_EQ(a, b);  // the song slot of the container is that module
  ASSERT_EQ(c.size(), kHeader + 8000);
  // The rate is stored little-endian. Its low two bytes are enough here, as 16000 is 3E80h.
  EXPECT_EQ(a[24] | a[25] << 8, 16000);  // sample rate
  EXPECT_EQ(c[24] | c[25] << 8, 8000);
  EXPECT_EQ(a[34], 8);  // bits per sample
}

// Every layout build takes renders as the M.K. module build makes of it.
TEST_F(ContainerTest, RenderTakesEverySignatureBuildTakes) {
  // The lambda returns a value, so it can use EXPECT but not ASSERT, which returns nothing. A
  // failed render gives empty bytes.
  const auto render_of = [&](const Bytes& module, const char* name) {
    write_file(root_ / name, module);
    const fs::path wav = root_ / (std::string(name) + ".wav");
    EXPECT_EQ(
        run(render_command(), {(root_ / name).string(), "--seconds", "1", "-o", wav.string()}), 0)
        << name;
    return fs::exists(wav) ? read_file(wav) : Bytes{};
  };
  const Bytes mk = test::make_module({{4000, 64, 0, 0, 0x30}}, 1);
  const Bytes reference = render_of(mk, "mk.mod");
  // Without this stop, renders that all failed would compare equal as empty files.
  ASSERT_FALSE(reference.empty());
  for (const char* signature : {"M!K!", "4CHN", "FLT4"}) {
    Bytes module = mk;
    std::copy_n(signature, 4, module.begin() + 1080);
    EXPECT_EQ(render_of(module, signature), reference) << signature;
  }
  const Bytes fifteen = test::make_module({{4000, 64, 0, 0, 0x30}}, 1, true);
  // Only the length is compared, and that follows from the one second asked for, not from the
  // sound.
  EXPECT_EQ(render_of(fifteen, "fifteen.mod").size(), reference.size());
}

TEST_F(ContainerTest, RenderRefusesFilesThatAreNoModule) {
  write_file(root_ / "notes.txt", Bytes(2000, 'x'));
  Bytes cut = test::make_module({{4000}}, 2);
  // The whole module is 1084 + 2048 + 4000 = 7132 bytes. Cutting 100 leaves the header intact but
  // its sample data short.
  cut.resize(cut.size() - 100);
  write_file(root_ / "cut.mod", cut);
  for (const char* name : {"notes.txt", "cut.mod", "missing.mod"}) {
    // Capturing anew for each file makes sure that the name found in the message belongs to this
    // run.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(render_command(), {(root_ / name).string(), "-o", (root_ / "x.wav").string()}), 1)
        << name;
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(name), std::string::npos) << message;
  }
  EXPECT_FALSE(fs::exists(root_ / "x.wav"));
}

}  // namespace
}  // namespace zeb4::tool
