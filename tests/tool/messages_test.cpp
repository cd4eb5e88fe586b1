// What the tool says about inputs it cannot use: the cause, in printable text.
#include <filesystem>
#include <tuple>

#include "command_run.h"
#include "fixtures.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/importers/markup_import.h"
#include "zeb4-tool/importers/module_import.h"

namespace zeb4::tool {
namespace {

namespace fs = std::filesystem;
using test::fixture_container;
using test::run;
using ToolMessages = test::ScratchTest;

// Runs a command and returns what it wrote to stderr. The exit status comes back through the
// reference, and stdout goes to out when one is given. The status is set before the captured text
// is returned, so callers can check both after the call.
std::string errors_of(int& status, const Command& command, const std::vector<std::string>& args,
                      std::string* out = nullptr) {
  testing::internal::CaptureStderr();
  status = run(command, args, out);
  return testing::internal::GetCapturedStderr();
}

TEST_F(ToolMessages, ModulesOfOtherChannelCountsAreNamedAsSuch) {
  // Only the first row checks the advice at the end of the message; the others check the channel
  // count, the article that goes with it and the quoted signature.
  const struct {
    const char* signature;
    const char* message;
  } kCases[] = {
      {"6CHN", "is a 6-channel module (signature \"6CHN\"); only four-channel modules play"},
      {"8CHN", "is an 8-channel module (signature \"8CHN\")"},
      {"FLT8", "is an 8-channel module (signature \"FLT8\")"},
      {"CD81", "is an 8-channel module (signature \"CD81\")"},
      {"12CH", "is a 12-channel module (signature \"12CH\")"},
  };
  for (const auto& c : kCases) {
    // The module is 1084 + 1024 + 2000 = 4108 bytes, well inside the 25,064-byte slot used below,
    // so a refusal comes from the signature and not from the size.
    Bytes module = test::make_module({{2000}}, 1);
    // The signature sits at 1080, behind the 20-byte title, 31 sample records of 30 bytes, two
    // song bytes and 128 orders. Exactly four bytes are copied, without the string's terminator.
    std::copy_n(c.signature, 4, module.begin() + 1080);
    EXPECT_NE(other_channel_problem(module).find(c.message), std::string::npos)
        << other_channel_problem(module);
    // The same cause must reach the user by both routes: the importer throws it here, and the
    // render command prints it below.
    try {
      import_module(module, 25064);
      ADD_FAILURE() << c.signature << " imported";
    } catch (const ImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    write_file(root_ / "multi.mod", module);
    int status = 0;
    const std::string message =
        errors_of(status, render_command(),
                  {(root_ / "multi.mod").string(), "-o", (root_ / "x.wav").string()});
    EXPECT_EQ(status, 1);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // Zero means that the signature names no other channel count, so an ordinary four-channel module
  // is not turned away.
  Bytes module = test::make_module({{2000}}, 1);
  std::copy_n("M.K.", 4, module.begin() + 1080);
  EXPECT_EQ(other_channel_count(module), 0);
}

TEST_F(ToolMessages, BytesBehindTheContainerAreAWarning) {
  Bytes longer = fixture_container();
  longer.insert(longer.end(), 1000, 0xEE);
  write_file(root_ / "longer.exe", longer);
  const std::string warning =
      "1000 bytes follow the container's 4,790,728; the magazine never reads them";
  // Check reports the warning on stdout as part of its findings and still exits with 0; extract
  // and list put it on stderr, apart from their normal output.
  int status = 0;
  std::string out;
  errors_of(status, check_command(), {(root_ / "longer.exe").string()}, &out);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("warning: " + warning), std::string::npos) << out;
  EXPECT_NE(out.find("no problems in"), std::string::npos) << out;
  std::string message = errors_of(status, extract_command(),
                                  {(root_ / "longer.exe").string(), (root_ / "out").string()});
  EXPECT_EQ(status, 0) << message;
  EXPECT_NE(message.find(warning), std::string::npos) << message;
  // The extra bytes must not disturb the extraction: the font still comes out as a 4-byte PSF 1
  // header and 256 glyphs of 16 bytes.
  EXPECT_EQ(read_file(root_ / "out" / "small.psf").size(), 4u + 4096u);
  message = errors_of(status, list_command(), {(root_ / "longer.exe").string()});
  EXPECT_EQ(status, 0);
  EXPECT_NE(message.find(warning), std::string::npos) << message;

  // 4 GiB and more cannot be a DOS file: a problem, not a warning.
  write_file(root_ / "huge.exe", fixture_container());
  // 1 << 32 is 4,294,967,296, the first size that is refused. Resizing extends the file without
  // the test having to hold 4 GiB in memory.
  fs::resize_file(root_ / "huge.exe", 1ull << 32);
  errors_of(status, check_command(), {(root_ / "huge.exe").string()}, &out);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("the file is 4294967296 bytes; DOS files end below 4 GiB"), std::string::npos)
      << out;
}

TEST_F(ToolMessages, NumbersAreDecimalAndWhole) {
  write_file(root_ / "song.mod", test::make_module({{2000}}, 1));
  const std::string song = (root_ / "song.mod").string(), out = (root_ / "x.wav").string();
  // Each value would pass a lenient parser that skips spaces, stops at the first odd character or
  // accepts hex, exponents or signs, except the empty one and the zero length, which are refused
  // as well.
  const struct {
    const char* option;
    const char* value;
  } kRefused[] = {
      {"--seconds", ""},    {"--seconds", "0x10"}, {"--seconds", " 5"}, {"--seconds", "1e1"},
      {"--seconds", "inf"}, {"--seconds", "0"},    {"--song", "1.0"},   {"--song", "0x1"},
      {"--song", "+1"},     {"--rate", "8000 "},   {"--rate", "8e3"},
  };
  for (const auto& c : kRefused) {
    int status = 0;
    errors_of(status, render_command(), {song, c.option, c.value, "-o", out});
    // Status 2 stands for a wrong command line, as opposed to 1 for an input that cannot be used.
    EXPECT_EQ(status, 2) << c.option << " '" << c.value << "'";
  }
  EXPECT_EQ(run(render_command(), {song, "--seconds", "0.5", "--rate", "8000", "-o", out}), 0);
  // Half a second at 8000 Hz is 4000 frames of one byte each, behind a 44-byte WAV header. It also
  // shows that --seconds takes a decimal fraction.
  EXPECT_EQ(fs::file_size(out), 44u + 4000u);
}

TEST_F(ToolMessages, UntrustedBytesArePrintedEscaped) {
  // The file is never created: the name alone has to reach the message, with an escape sequence, a
  // carriage return and a control byte in it.
  const std::string name = "bad\x1b[31m\rname\x01.mod";
  int status = 0;
  const std::string message = errors_of(
      status, render_command(), {(root_ / name).string(), "-o", (root_ / "x.wav").string()});
  EXPECT_EQ(status, 1);
  EXPECT_NE(message.find("bad\\x1b[31m\\rname\\x01.mod: No such file or directory"),
            std::string::npos)
      << message;
  // Finding the escaped form is not enough, since the raw byte could still appear elsewhere in the
  // message and act on the terminal.
  EXPECT_EQ(message.find('\x1b'), std::string::npos);
  // An unknown directive and an unknown colour code both quote their source text, so both have to
  // escape it.
  for (const char* markup : {"@\x1b[31mred\n", "{\x1b[2J}\n"}) {
    try {
      import_markup(markup, 25);
      ADD_FAILURE() << "accepted";
    } catch (const ImportError& e) {
      EXPECT_EQ(std::string(e.what()).find('\x1b'), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("\\x1b["), std::string::npos) << e.what();
    }
  }
  // A message that quotes the option must shorten it: 100,000 characters go in, fewer than 1000
  // come out.
  const std::string option = "--" + std::string(100'000, 'x');
  const std::string usage = errors_of(status, build_command(), {option});
  EXPECT_EQ(status, 2);
  EXPECT_LT(usage.size(), 1000u);
}

// Errors in a source carry its name and line as editors jump to them; a
// file that is no container gets one line from check, not a line per slot.
TEST_F(ToolMessages, SourceErrorsNameFileAndLineAndCheckSaysNoContainerOnce) {
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  // The other sources of this slot have to go, or build could read one of them instead of the text
  // written below.
  for (const char* ext : {".bin", ".ans", ".txt"})
    fs::remove(content / (std::string("cover-3") + ext));
  write_file(content / "cover-3.txt",
             Bytes{'T', '\n', '\n', '@', 'c', 'e', 'n', 't', 'r', 'e', ' ', 'x', '\n'});
  int status = 0;
  const std::string build_errors =
      errors_of(status, build_command(), {content.string(), "-o", (root_ / "x.exe").string()});
  EXPECT_EQ(status, 1);
  EXPECT_NE(build_errors.find((content / "cover-3.txt").string() + ":3: unknown directive @centre"),
            std::string::npos)
      << build_errors;

  // The first file fails on its length. The second has exactly the length of a container, so only
  // its contents can give it away.
  for (const auto& [name, bytes, says] :
       {std::tuple{"short.bin", Bytes(1000, 0x20), "not a container: it is 1000 bytes"},
        std::tuple{"noise.bin", Bytes(control::kContainerBytes, 0x5a),
                   "not a container: none of its song slots holds a module"}}) {
    write_file(root_ / name, bytes);
    std::string out;
    EXPECT_EQ(run(check_command(), {(root_ / name).string()}, &out), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find(says), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace zeb4::tool
