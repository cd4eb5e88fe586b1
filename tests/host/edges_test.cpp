// The host at its edges: strict numbers, bounded scripts, outputs that never
// destroy the container or an earlier file, printable messages.
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>

#include "file_size_limit.h"
#include "host/common/options.h"
#include "host/common/png_file.h"
#include "host/common/script.h"
#include "host/common/state_json.h"
#include "host/headless/headless_host.h"
#include "host/zeb4/program.h"
#include "io/printable.h"
#include "io/wav_writer.h"
#include "test_files.h"

namespace zeb4::host {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

using zeb4::scratch::FileSizeLimit;

// Runs f and turns its outcome into a string: the text of a HostError, or "(accepted)" when
// nothing is thrown. An exception of an unrelated type passes through and fails the calling test.
std::string host_error(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::HostError& e) {
    return e.what();
  }
  return "(accepted)";
}

// Each message is looked for as a part of the error, so a row may leave out its tail, as the
// 23-digit value does with what was got.
TEST(HostEdges, MaxTimeIsADecimalNumberOfSecondsInRange) {
  const struct {
    const char* value;
    const char* message;  // empty: accepted
  } kCases[] = {
      {"", "not a time in seconds: ''"},
      {"0x10", "not a time in seconds: '0x10'"},
      {" 5", "not a time in seconds: ' 5'"},
      {"5 ", "not a time in seconds: '5 '"},
      {"1e3", "not a time in seconds: '1e3'"},
      {"-1", "not a time in seconds: '-1'"},
      {"nan", "not a time in seconds: 'nan'"},
      {"9223372037", "must be 0 to 1000000000 seconds, got 9223372037"},
      {"99999999999999999999999", "must be 0 to 1000000000 seconds"},
      {"\x1b[2J", "not a time in seconds: '\\x1b[2J'"},
      {"2.5", ""},
      {"0", ""},
      {"1000000000", ""},
  };
  for (const auto& c : kCases) {
    const std::string message = host_error([&] {
      parse_command_line({"--headless", "--max-time", c.value});
    });
    // An empty string is found in every message, so the accepted rows need a check of their own.
    if (*c.message == '\0') {
      EXPECT_EQ(message, "(accepted)") << c.value;
    } else {
      EXPECT_NE(message.find(c.message), std::string::npos) << c.value << ": " << message;
    }
  }
  EXPECT_EQ(parse_command_line({"--max-time", "2.5"}).max_time_s, 2.5);
  // strtol would skip the space and take the plus sign; the option must refuse both.
  for (const char* scale : {" 2", "+2", "0x2", ""}) {
    EXPECT_NE(host_error([&] { parse_command_line({"--scale", scale}); }), "(accepted)") << scale;
  }
}

TEST(HostEdges, ScriptsAreBoundedAndTheirWordsPrintable) {
  std::string long_script;
  for (int i = 0; i < 11'575; ++i) long_script += "wait 86400000\n";  // a day each
  const struct {
    std::string text;
    const char* message;
  } kCases[] = {
      {long_script, "s.txt line 11575: the script runs longer than 1000000000 seconds"},
      {"tap Esc 86400000\n" + long_script, "s.txt line 11575: the script runs longer"},
      {"wait 0x10\n", "s.txt line 1: not a number: '0x10'"},
      {"tap \x1b]0;owned\x07\n", "s.txt line 1: unknown key '\\x1b]0;owned\\x07'"},
      {"frob" + std::string(1'000'000, 'x') + "\n", "unknown command 'frobxxxx"},
      {std::string("tap Es\0c\n", 9), "s.txt line 1: unknown key 'Es\\x00c'"},
  };
  // The row with a million letters is why the size is checked: a bad word has to be cut before it
  // is quoted. No raw escape byte may reach the terminal either.
  for (const auto& c : kCases) {
    const std::string message = host_error([&] { parse_script(c.text, "s.txt"); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message.substr(0, 200);
    EXPECT_LT(message.size(), 200u);
    EXPECT_EQ(message.find('\x1b'), std::string::npos);
  }
  // A wait line is 14 characters with its newline, so this keeps 11574 of them, the longest run of
  // whole days still allowed. Starting the product with Nanos keeps it out of int, which 11574 *
  // 86400000 would overflow.
  EXPECT_EQ(parse_script(long_script.substr(0, 11'574 * 14), "s.txt").end,
            platform::Nanos{11'574} * 86'400'000 * platform::kNanosPerMilli);
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a loader
// that simply opened it would hang the test. The empty name stands for the scratch folder itself.
TEST(HostEdges, AFolderOrAFifoIsNoScript) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const char* name : {"", "fifo"}) {
    const std::string message = host_error([&] { load_script(dir / name); });
    EXPECT_NE(message.find("cannot read script"), std::string::npos) << message;
  }
  EXPECT_EQ(run_program({"--headless", "--script", dir.path().string()}), kStatusHostError);
}

#if !defined(__SANITIZE_ADDRESS__)
// The text is 1,200,000 bytes and gives 400,000 actions, so the bound of ten times its size leaves
// 30 bytes for each action. The text is built before the first reading, which keeps its own memory
// out of the difference.
TEST(HostEdges, AParsedScriptTakesAFewTimesItsSize) {
  std::string text;
  for (int i = 0; i < 200'000; ++i) text += "tap A\n";  // the densest script: two actions a line
  const size_t before = mallinfo2().uordblks;
  const Script script = parse_script(text, "s.txt");
  const size_t used = mallinfo2().uordblks - before;
  EXPECT_EQ(script.actions.size(), 400'000u);
  EXPECT_LE(used, 10 * text.size()) << used << " bytes for " << text.size();
}
#endif

TEST(HostEdges, HeadlessOutputsNeverReplaceTheContainer) {
  ScratchDir dir;
  std::string noise(4'790'728, 'n');
  std::ofstream(dir / "ZEB-4.EXE", std::ios::binary) << noise;
  // Puts the common options in front of args and returns the exit status with what went to stderr.
  // The time limit of 1 s lies beyond the shot at 500 ms, so a run that was not refused earlier
  // would still reach that shot.
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--headless", "--dir", dir.path().string(), "--max-time", "1"});
    args.push_back("nosb");
    ::testing::internal::CaptureStderr();
    const int status = run_program(args);
    return std::pair(status, ::testing::internal::GetCapturedStderr());
  };
  std::ofstream(dir / "s.txt") << "wait 500\nshot " << (dir / "ZEB-4.EXE").string() << "\n";
  // An output can hit an input in several ways: --wav names the container, a shot inside the
  // script names it, or --wav names the script being read. The container is never given as an
  // input by its path; it is found through --dir.
  for (const auto& args : {std::vector<std::string>{"--wav", (dir / "ZEB-4.EXE").string()},
                           std::vector<std::string>{"--script", (dir / "s.txt").string()},
                           std::vector<std::string>{"--wav", (dir / "s.txt").string(), "--script",
                                                    (dir / "s.txt").string()}}) {
    const auto [status, message] = run(args);
    EXPECT_EQ(status, kStatusHostError) << message;
    EXPECT_NE(message.find("is also an input of this command; it is not overwritten"),
              std::string::npos)
        << message;
    EXPECT_EQ(testing::read_text(dir / "ZEB-4.EXE"), noise);
  }
  // A WAV file written over the script would begin with RIFF instead.
  EXPECT_EQ(testing::read_text(dir / "s.txt").substr(0, 8), "wait 500");
}

// Outputs may take their final names only once the run has succeeded. The shot and the state are
// due at 200 ms, the failing shot at 400 ms in a folder that does not exist, so two outputs are
// already taken when the error comes.
TEST(HostEdges, ARunThatFailsReplacesNoEarlierOutput) {
  ScratchDir dir;
  std::ofstream(dir / "ZEB-4.EXE", std::ios::binary) << std::string(4'790'728, 'n');
  for (const char* name : {"a.png", "a.json", "out.wav"}) std::ofstream(dir / name) << "earlier";
  // The shot and state are taken, then a shot that cannot be written ends
  // the run with a host error.
  std::ofstream(dir / "s.txt") << "wait 200\nshot " << (dir / "a.png").string() << "\nstate "
                               << (dir / "a.json").string() << "\nwait 200\nshot "
                               << (dir / "none" / "b.png").string() << "\n";
  const std::vector<std::string> args = {"--headless",
                                         "--dir",
                                         dir.path().string(),
                                         "--max-time",
                                         "2",
                                         "--script",
                                         (dir / "s.txt").string(),
                                         "--wav",
                                         (dir / "out.wav").string(),
                                         "nosb"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_program(args), kStatusHostError);
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("b.png: cannot create: No such file or directory"), std::string::npos)
      << message;
  for (const char* name : {"a.png", "a.json", "out.wav"}) {
    EXPECT_EQ(testing::read_text(dir / name), "earlier") << name;
  }
  // The five are the container, the script and the three earlier outputs.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 5) << "a temporary is left";

  // The same run without the bad shot replaces all three.
  std::ofstream(dir / "s.txt") << "wait 200\nshot " << (dir / "a.png").string() << "\nstate "
                               << (dir / "a.json").string() << "\n";
  // args names the script by its path, so the same list now runs the rewritten file.
  EXPECT_EQ(run_program(args), 0);  // the script ran to its end
  for (const char* name : {"a.png", "a.json", "out.wav"}) {
    EXPECT_NE(testing::read_text(dir / name), "earlier") << name;
  }
}

TEST(HostEdges, AFullDiskKeepsTheEarlierShotStateAndWav) {
  ScratchDir dir;
  platform::Frame frame;
  frame.width = 640, frame.height = 480;
  frame.rgb.assign(640 * 480, 0);
  // The multiplication scatters the pixel values so that the image hardly compresses. A plain
  // black frame could shrink below the 1000 bytes allowed, and the write would then succeed.
  for (size_t i = 0; i < frame.rgb.size(); ++i) frame.rgb[i] = uint32_t(i * 2654435761u);
  platform::Snapshot snapshot;
  for (const char* name : {"a.png", "a.json", "a.wav"}) std::ofstream(dir / name) << "earlier";
  {
    const FileSizeLimit limit(1000);
    const std::string png = host_error([&] { write_png(dir / "a.png", frame); });
    EXPECT_NE(png.find("a.png"), std::string::npos) << png;
    // This relies on the state of a default snapshot taking more than 1000 bytes as JSON.
    EXPECT_NE(host_error([&] {
                write_state_file(dir / "a.json", snapshot);
              }).find("a.json: cannot write"),
              std::string::npos);
    std::string message = "(accepted)";
    // WavWriter reports failure as io::FileError, so host_error does not serve here. Both write
    // and finish are inside the try because buffered samples may fail only at the end. The writer
    // is destroyed before the files are checked.
    try {
      io::WavWriter wav(dir / "a.wav");
      const std::vector<uint8_t> samples(5000, 0x80);
      wav.write(samples.data(), samples.size(), 16000);
      wav.finish();
    } catch (const io::FileError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find("a.wav: File too large"), std::string::npos) << message;
  }
  for (const char* name : {"a.png", "a.json", "a.wav"}) {
    EXPECT_EQ(testing::read_text(dir / name), "earlier") << name;
  }
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".zeb4-")) << entry.path();
  }
}

// 4294967296 is the first size that does not fit in 32 bits; cut to 32 bits it would read as 0.
// resize_file only sets the length, so on file systems with sparse files this takes next to no
// disk space.
TEST(HostEdges, AContainerOfFourGibibytesIsNamedForItsSize) {
  ScratchDir dir;
  std::ofstream(dir / "ZEB-4.EXE") << "x";
  fs::resize_file(dir / "ZEB-4.EXE", 1ull << 32);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_program({"--headless", "--dir", dir.path().string(), "nosb"}), kStatusHostError);
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("ZEB-4.EXE is 4294967296 bytes; DOS files end below 4 GiB"),
            std::string::npos)
      << message;
}

// The limit counts bytes of input, and the three dots come on top of it. With a limit of 3, "ab"
// and a two-byte character make 4 bytes; cutting at 3 would split the character, so only "ab"
// stays. A backslash is doubled so that typed text cannot pass for an escape.
TEST(HostEdges, PrintableBytes) {
  const struct {
    std::string bytes;
    size_t limit;
    std::string shown;
  } kCases[] = {
      {"plain words", 48, "plain words"},
      {std::string("nul\0cut", 7), 48, "nul\\x00cut"},
      {"cr\rover\n", 48, "cr\\rover\\n"},
      {"\x1b[31mred\x7f", 48, "\\x1b[31mred\\x7f"},
      {"back\\slash", 48, "back\\\\slash"},
      {"caf\xc3\xa9 \xe2\x94\x80", 48, "caf\xc3\xa9 \xe2\x94\x80"},  // UTF-8 passes
      {"\xc2\x9b"
       "2J",
       48, "\\xc2\\x9b2J"},  // a C1 control does not
      {"bad \xff\xc3", 48, "bad \\xff\\xc3"},
      {std::string(100, 'w'), 10, "wwwwwwwwww..."},
      {"ab\xc3\xa9", 3, "ab..."},  // a character is shown whole or not at all
  };
  for (const auto& c : kCases) EXPECT_EQ(io::printable(c.bytes, c.limit), c.shown) << c.shown;
}

}  // namespace
}  // namespace zeb4::host
