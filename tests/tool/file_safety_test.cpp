// No command destroys its own input, writes through a planted link, waits on
// a FIFO, reads without a bound or leaves half a file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "command_run.h"
#include "file_size_limit.h"
#include "fixtures.h"
#include "zeb4-tool/common/file_io.h"

namespace zeb4::tool {
namespace {

namespace fs = std::filesystem;
using test::fixture_container;
using test::run;
using FileSafety = test::ScratchTest;

// Runs a command and returns its message on stderr.
std::string errors_of(int& status, const Command& command, const std::vector<std::string>& args) {
  // The status goes out through the reference because the return value carries the text. A caller
  // must not have a stderr capture of its own open, since GoogleTest allows one at a time.
  testing::internal::CaptureStderr();
  status = run(command, args);
  return testing::internal::GetCapturedStderr();
}

// Cuts the first catalogue row out of the shared container, which gives the render tests a module
// file that the tool itself built.
Bytes song_one() {
  const Bytes& container = fixture_container();
  const auto row = control::kCatalogue[0];
  return Bytes(container.begin() + row.offset, container.begin() + row.offset + row.length);
}

// Recognises temporaries by the start of their name and looks at direct entries only, so a test
// asks once for each folder that a command may have written to.
bool has_temporary(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".zeb4-")) return true;
  }
  return false;
}

using zeb4::scratch::FileSizeLimit;

// The cases name the input as the output by the same path, through a symbolic link, through a hard
// link and as an item inside the content folder. Each must fail with status 1 and leave the
// input's bytes as they were.
TEST_F(FileSafety, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  write_file(root_ / "song.mod", song_one());
  write_file(root_ / "ZEB-4.EXE", fixture_container());
  fs::create_symlink(root_ / "song.mod", root_ / "link.mod");
  // A hard link has a path of its own and nothing that marks it as a link, so comparing or
  // resolving paths cannot show that both names are one file.
  fs::create_hard_link(root_ / "ZEB-4.EXE", root_ / "hard.exe");
  const std::string song = (root_ / "song.mod").string(), exe = (root_ / "ZEB-4.EXE").string();
  const struct {
    Command (*command)();
    std::vector<std::string> args;
    // The file whose bytes must survive. It differs from the output argument where that is a link.
    fs::path input;
  } kCases[] = {
      {render_command, {song, "-o", song}, root_ / "song.mod"},
      {render_command, {song, "-o", (root_ / "link.mod").string()}, root_ / "song.mod"},
      {render_command,
       {exe, "--song", "1", "-o", (root_ / "hard.exe").string()},
       root_ / "ZEB-4.EXE"},
      {build_command,
       {content.string(), "-o", (content / "song-1.mod").string()},
       content / "song-1.mod"},
  };
  for (const auto& c : kCases) {
    // The bytes are taken before each run, so every case is compared with the state it started
    // from.
    const Bytes before = read_file(c.input);
    int status = 0;
    const std::string message = errors_of(status, c.command(), c.args);
    EXPECT_EQ(status, 1) << c.args.back();
    EXPECT_NE(message.find("is also an input of this command; it is not overwritten"),
              std::string::npos)
        << message;
    EXPECT_EQ(read_file(c.input), before) << c.args.back();
  }
  EXPECT_FALSE(has_temporary(root_));
  EXPECT_FALSE(has_temporary(content));
}

TEST_F(FileSafety, RenderPlaysExactlyTheFileNamed) {
  // Two songs whose names differ only in case, and one the DOS layer would
  // refuse: each renders its own bytes.
  // Sample 1 at C-3 in the first row; silent in one, loud in the other.
  const auto with_note = [](Bytes module) {
    // make_module fills patterns with 40h, which would be read as notes and effects. The single
    // pattern, bytes 1084 to 2107, is cleared so that the one cell below is all there is to play.
    std::fill(module.begin() + 1084, module.begin() + 1084 + 1024, 0);
    // The period is 1ACh = 428. The sample number is split over the high halves of bytes 0 and 2,
    // here 0 and 1, which gives sample 1. The effect is zero.
    const uint8_t cell[] = {0x01, 0xAC, 0x10, 0x00};
    std::copy(std::begin(cell), std::end(cell), module.begin() + 1084);
    return module;
  };
  // Volume 0 silences this one. The other loops its whole 4000-byte sample at full volume, so
  // their renders must differ.
  const Bytes quiet = with_note(test::make_module({{4000, 0}}, 1));
  const Bytes loud = with_note(test::make_module({{4000, 64, 0, 4000, 0x60}}, 1));
  // Needs a file system that tells upper from lower case. Elsewhere the second write would replace
  // the first file and the quiet comparison would fail.
  write_file(root_ / "Song.mod", quiet);
  write_file(root_ / "song.MOD", loud);
  // Names the DOS layer refuses: "..", a backslash, a drive colon, wildcards.
  const char* kUnusualNames[] = {"my..song.mod", "a\\b.mod", "c:d.mod", "what?.mod", "*.mod"};
  for (const char* name : kUnusualNames) write_file(root_ / name, loud);
  const fs::path alone = root_ / "alone";
  // The reference renders come from a folder of their own with plain names, where neither case nor
  // special characters can lead to the wrong file.
  fs::create_directories(alone);
  write_file(alone / "quiet.mod", quiet);
  write_file(alone / "loud.mod", loud);
  const auto render_wav = [&](const fs::path& input, const std::string& output) {
    EXPECT_EQ(
        run(render_command(), {input.string(), "--seconds", "1", "-o", (root_ / output).string()}),
        0)
        << input;
    return read_file(root_ / output);
  };
  const Bytes quiet_alone = render_wav(alone / "quiet.mod", "qa.wav");
  const Bytes loud_alone = render_wav(alone / "loud.mod", "la.wav");
  // If the two references were equal, the comparisons below could not tell which file was played.
  ASSERT_NE(quiet_alone, loud_alone);
  EXPECT_EQ(render_wav(root_ / "Song.mod", "q.wav"), quiet_alone);
  EXPECT_EQ(render_wav(root_ / "song.MOD", "l.wav"), loud_alone);
  // The same output is written again for each name and read straight after its render, so
  // replacing it is part of the test.
  for (const char* name : kUnusualNames) EXPECT_EQ(render_wav(root_ / name, "d.wav"), loud_alone);
}

TEST_F(FileSafety, OutputsThatAreNoRegularFileAreRefused) {
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  write_file(root_ / "song.mod", song_one());
  // Opening a FIFO for writing waits until someone reads it. A command that opened this output
  // before checking its type would hang the test.
  ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(root_ / "folder");
  // The target is never created, so this link leads nowhere.
  fs::create_symlink(root_ / "nothing", root_ / "dangling");
  const struct {
    const char* name;
    const char* message;
  } kCases[] = {
      {"fifo",
       "fifo: is not a regular file (a device, a FIFO or a socket); only files are replaced"},
      {"folder", "folder: is a folder, not a file"},
      {"dangling", "dangling: is a link to nothing; not written"},
  };
  for (const auto& c : kCases) {
    // The table holds functions, so comparing the pointer with build_command is enough to choose
    // the arguments that fit the command.
    for (const auto command : {build_command, render_command}) {
      const std::vector<std::string> args =
          command == build_command
              ? std::vector<std::string>{content.string(), "-o", (root_ / c.name).string()}
              : std::vector<std::string>{(root_ / "song.mod").string(), "--seconds", "1", "-o",
                                         (root_ / c.name).string()};
      int status = 0;
      const std::string message = errors_of(status, command(), args);
      EXPECT_EQ(status, 1) << command().name << " " << c.name;
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
      // A refusal that comes from a check and not from a failed system call has no error number.
      // Adding the system's text for number 0 would print "Success" after the refusal.
      EXPECT_EQ(message.find("Success"), std::string::npos) << message;
    }
  }
  // symlink_status looks at the name itself, which shows that the FIFO was not replaced by a
  // regular file.
  EXPECT_EQ(fs::symlink_status(root_ / "fifo").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_empty(root_ / "folder"));
  EXPECT_FALSE(has_temporary(root_));
}

TEST_F(FileSafety, ALinkToARegularFileIsWrittenThroughAndKept) {
  write_file(root_ / "song.mod", song_one());
  write_file(root_ / "target.wav", Bytes{1, 2, 3});
  // The relative target is resolved from the folder of the link, not from the current directory.
  fs::create_symlink("target.wav", root_ / "link.wav");
  ASSERT_EQ(run(render_command(), {(root_ / "song.mod").string(), "--seconds", "1", "-o",
                                   (root_ / "link.wav").string()}),
            0);
  // Renaming a finished file onto the link's own name would turn the link into a regular file. The
  // rename has to happen at its target.
  EXPECT_TRUE(fs::is_symlink(root_ / "link.wav"));
  // The three old bytes give way to a 44-byte header and one second of 16000 one-byte samples.
  EXPECT_EQ(fs::file_size(root_ / "target.wav"), 44u + 16000u);
}

TEST_F(FileSafety, APlantedTemporaryNameIsNeverFollowed) {
  // The name the tool once used for its temporary, planted as a link to a
  // file of someone else's.
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  write_file(root_ / "victim", Bytes{'k', 'e', 'e', 'p'});
  const fs::path output = root_ / "ZEB-4.EXE";
  // The name is the output's path with a suffix that ends in this process's id, so anyone could
  // work it out beforehand.
  fs::create_symlink(root_ / "victim",
                     fs::path(output.string() + ".tmp-" + std::to_string(getpid())));
  ASSERT_EQ(run(build_command(), {content.string(), "-o", output.string()}), 0);
  EXPECT_EQ(read_file(root_ / "victim"), (Bytes{'k', 'e', 'e', 'p'}));
  // The output must also be complete: fixture_container() has the same bytes as a build from this
  // content folder.
  EXPECT_EQ(read_file(output), fixture_container());
}

// The stages share one output folder and build on each other: a file in the way, then a link, then
// the container itself under an item's name, and at last a run that succeeds. Moving a stage
// changes what the later ones meet.
TEST_F(FileSafety, ExtractKeepsExistingFilesAndNeverFollowsLinks) {
  write_file(root_ / "ZEB-4.EXE", fixture_container());
  const fs::path out = root_ / "out";
  fs::create_directories(out);
  write_file(out / "intro.bin", Bytes{'e', 'd', 'i', 't'});
  int status = 0;
  std::string message =
      errors_of(status, extract_command(), {(root_ / "ZEB-4.EXE").string(), out.string()});
  EXPECT_EQ(status, 1);
  EXPECT_NE(message.find("intro.bin already exists; nothing written (--force replaces"),
            std::string::npos)
      << message;
  EXPECT_EQ(read_file(out / "intro.bin"), (Bytes{'e', 'd', 'i', 't'}));
  // song-1.mod had no file in its way. Its absence shows that existing files are looked for before
  // the first item is written.
  EXPECT_FALSE(fs::exists(out / "song-1.mod"));

  // A planted link is refused even with --force, and its target kept.
  write_file(root_ / "victim", Bytes{'k', 'e', 'e', 'p'});
  fs::create_symlink(root_ / "victim", out / "song-2.mod");
  message = errors_of(status, extract_command(),
                      {(root_ / "ZEB-4.EXE").string(), out.string(), "--force"});
  EXPECT_EQ(status, 1);
  EXPECT_NE(message.find("song-2.mod is a link; outputs are not written through links"),
            std::string::npos)
      << message;
  EXPECT_EQ(read_file(root_ / "victim"), (Bytes{'k', 'e', 'e', 'p'}));

  // Nor is the container itself replaced, whatever its name.
  fs::remove(out / "song-2.mod");
  // The container now lies where extract would put song-3.mod, so writing that item would destroy
  // the source being read.
  write_file(out / "song-3.mod", fixture_container());
  message = errors_of(status, extract_command(),
                      {(out / "song-3.mod").string(), out.string(), "--force"});
  EXPECT_EQ(status, 1);
  EXPECT_NE(message.find("song-3.mod is the container being extracted"), std::string::npos)
      << message;
  EXPECT_EQ(read_file(out / "song-3.mod"), fixture_container());

  // The input is ZEB-4.EXE again, so the copy at song-3.mod is now an ordinary file that --force
  // may replace.
  EXPECT_EQ(run(extract_command(), {(root_ / "ZEB-4.EXE").string(), out.string(), "--force"}), 0);
  // The four edited bytes are gone and the whole item is there: 73 rows of 160 bytes are 11680.
  EXPECT_EQ(read_file(out / "intro.bin").size(), 11680u);
}

TEST_F(FileSafety, AFullDiskSaysWhatWasWrittenAndKeepsTheOldFile) {
  write_file(root_ / "ZEB-4.EXE", fixture_container());
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  write_file(root_ / "old.exe", Bytes{'o', 'l', 'd'});
  fs::create_directories(root_ / "out");
  write_file(root_ / "out" / "song-1.mod", Bytes{'o', 'l', 'd'});
  int status = 0;
  // Both messages are declared outside the block so that they can be checked after the limit has
  // been lifted.
  std::string extract_message, build_message;
  {
    // Songs 1 to 4 fit below 100,000 bytes, song 5 does not: nothing is kept.
    const FileSizeLimit limit(100'000);
    // The limit falls between two neighbouring slots: song-4 takes 294908 - 195604 = 99304 bytes,
    // and song-5 takes 413780 - 294908 = 118872. Extraction thus fails with several items already
    // written out.
    extract_message =
        errors_of(status, extract_command(),
                  {(root_ / "ZEB-4.EXE").string(), (root_ / "out").string(), "--force"});
    EXPECT_EQ(status, 1);
    // A container has 4,790,728 bytes, so the build runs into the same limit while writing its
    // single output.
    build_message =
        errors_of(status, build_command(), {content.string(), "-o", (root_ / "old.exe").string()});
    EXPECT_EQ(status, 1);
  }
  EXPECT_NE(extract_message.find("song-5.mod: cannot write: File too large; nothing written"),
            std::string::npos)
      << extract_message;
  EXPECT_EQ(read_file(root_ / "out" / "song-1.mod"), (Bytes{'o', 'l', 'd'}));
  // One entry, the old song-1.mod, means that the items that did fit were removed again.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), {}), 1);
  EXPECT_NE(build_message.find("old.exe: cannot write: File too large"), std::string::npos)
      << build_message;
  // The write fails on the temporary, but the message has to name the output the user asked for.
  EXPECT_EQ(build_message.find(".zeb4-"), std::string::npos) << build_message;
  EXPECT_EQ(read_file(root_ / "old.exe"), (Bytes{'o', 'l', 'd'}));
  EXPECT_FALSE(has_temporary(root_));
  EXPECT_FALSE(has_temporary(root_ / "out"));
}

TEST_F(FileSafety, AContentItemThatCannotBeReadSaysWhyNotMissing) {
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  // A link cannot be created over an existing name, so the item is removed first.
  fs::remove(content / "song-2.mod");
  fs::create_symlink("song-2.mod", content / "song-2.mod");  // a loop of one link
  fs::remove(content / "song-3.mod");
  // The name exists in the folder but its target does not. That differs from an item with no file
  // at all, which is the case reported as missing.
  fs::create_symlink("gone.mod", content / "song-3.mod");
  int status = 0;
  const std::string message =
      errors_of(status, build_command(), {content.string(), "-o", (root_ / "x.exe").string()});
  EXPECT_EQ(status, 1);
  EXPECT_NE(message.find("song-2.mod: Too many levels of symbolic links"), std::string::npos)
      << message;
  EXPECT_NE(message.find("song-3.mod: No such file or directory"), std::string::npos) << message;
  EXPECT_EQ(message.find("missing"), std::string::npos) << message;
  // A content folder that is not there says so in the system's words.
  const std::string none = errors_of(status, build_command(),
                                     {(root_ / "none").string(), "-o", (root_ / "x.exe").string()});
  // The folder itself is absent here, and the message names it and not the items it would have
  // held.
  EXPECT_EQ(status, 1);
  EXPECT_NE(none.find("none: No such file or directory"), std::string::npos) << none;
}

TEST_F(FileSafety, AnyValidOutputNameHasATemporary) {
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  write_file(root_ / "song.mod", song_one());
  // NAME_MAX is 255 bytes; a temporary named after its output would not fit.
  for (const size_t length : {240u, 255u}) {
    // The four characters of the extension are part of the length, so the names have exactly 240
    // and 255 bytes. At 255 a single added character is too much.
    const fs::path exe = root_ / (std::string(length - 4, 'e') + ".exe");
    const fs::path wav = root_ / (std::string(length - 4, 'w') + ".wav");
    EXPECT_EQ(run(build_command(), {content.string(), "-o", exe.string()}), 0) << length;
    EXPECT_EQ(read_file(exe), fixture_container());
    EXPECT_EQ(run(render_command(),
                  {(root_ / "song.mod").string(), "--seconds", "1", "-o", wav.string()}),
              0)
        << length;
    EXPECT_EQ(fs::file_size(wav), 44u + 16000u);
  }
  // Both commands ran at both lengths in this folder, so one look at the end covers all four
  // outputs.
  EXPECT_FALSE(has_temporary(root_));
}

// Shows both outcomes of commit_together: a failure halfway that undoes what was already renamed,
// and a success with one existing and one new name.
TEST_F(FileSafety, OutputsMovedTogetherAreAllReplacedOrNone) {
  for (const char* name : {"a", "b"}) write_file(root_ / name, Bytes{'o', 'l', 'd'});
  // The outputs are opened while b is still a regular file. Making it a folder earlier would have
  // the open refuse it, and the rename would never be reached.
  io::OutputFile a(root_ / "a"), b(root_ / "b"), c(root_ / "c");
  for (io::OutputFile* out : {&a, &b, &c}) out->write("new", 3);
  // b's name turns into a folder that holds a file: its rename fails after
  // a's has been done, and a comes back as it was.
  fs::remove(root_ / "b");
  fs::create_directories(root_ / "b");
  write_file(root_ / "b" / "inside", Bytes{'x'});
  // Stays empty if nothing is thrown, and then the search for the text below fails the test.
  std::string message;
  try {
    io::commit_together({&a, &b, &c});
  } catch (const io::FileError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("b: cannot replace: Is a directory"), std::string::npos) << message;
  EXPECT_EQ(read_file(root_ / "a"), (Bytes{'o', 'l', 'd'}));
  EXPECT_TRUE(fs::is_directory(root_ / "b"));
  // c had no file before, so undoing means that its name must not appear at all.
  EXPECT_FALSE(fs::exists(root_ / "c"));
  // a, b and c are still in scope here. The temporaries must therefore be gone through
  // commit_together itself, not through the destructors.
  EXPECT_FALSE(has_temporary(root_));

  // a replaces a file and c creates one. Using both names again also shows that the failed attempt
  // left nothing behind that blocks them.
  io::OutputFile d(root_ / "a"), e(root_ / "c");
  d.write("new", 3);
  e.write("new", 3);
  io::commit_together({&d, &e});
  EXPECT_EQ(read_file(root_ / "a"), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(read_file(root_ / "c"), (Bytes{'n', 'e', 'w'}));
  EXPECT_FALSE(has_temporary(root_));
}

TEST_F(FileSafety, InputsAreRegularFilesReadUpToWhatTheirFormatHolds) {
  ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0600), 0);
  // Reading this device never ends, and its reported size says nothing about that. The link makes
  // sure that the type is checked on the target.
  fs::create_symlink("/dev/zero", root_ / "zero");
  fs::create_directories(root_ / "folder");
  {
    std::FILE* big = std::fopen((root_ / "big.mod").c_str(), "wb");
    ASSERT_TRUE(big);
    // Seeking past the end and writing one byte gives a file of 3,000,001 bytes without writing
    // the part before it.
    std::fseek(big, 3'000'000, SEEK_SET);
    std::fputc(0, big);
    std::fclose(big);
  }
  const fs::path content = root_ / "content";
  test::write_content_folder(content);
  fs::remove(content / "normal.psf");
  // Items inside a content folder are held to the same rule as files named on the command line.
  fs::create_symlink("/dev/zero", content / "normal.psf");
  const std::string out = (root_ / "x.wav").string();
  const struct {
    Command (*command)();
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {check_command, {(root_ / "fifo").string()}, "fifo: is not a regular file"},
      {list_command, {(root_ / "zero").string()}, "zero: is not a regular file"},
      {extract_command,
       {(root_ / "fifo").string(), (root_ / "o").string()},
       "fifo: is not a regular file"},
      {render_command, {(root_ / "fifo").string(), "-o", out}, "fifo: is not a regular file"},
      {render_command, {(root_ / "folder").string(), "-o", out}, "folder: is a folder, not a file"},
      {render_command,
       {(root_ / "big.mod").string(), "-o", out},
       "big.mod: is 3000001 bytes; a module the reader can load is at most 2097150 bytes; for a "
       "container, name the song slot with --song N"},
      {build_command,
       {content.string(), "-o", (root_ / "built.exe").string()},
       "normal.psf: is not a regular file"},
  };
  // The captured message is matched to its own case, and a command that waited on the FIFO or read
  // the device would never come back to the loop.
  for (const auto& c : kCases) {
    int status = 0;
    const std::string message = errors_of(status, c.command(), c.args);
    EXPECT_EQ(status, 1) << c.command().name << " " << c.args[0];
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // The render cases share this output name, and none of them may have created it.
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace zeb4::tool
