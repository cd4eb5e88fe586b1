// zeb4-compose as the content build runs it: a small score becomes the
// module it describes, and a score the replayer could not play as written is
// refused with its line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "module_file.h"

namespace zeb4::content_test {
namespace {

namespace fs = std::filesystem;

// Runs the composer binary through the shell and judges it by its exit status, its error output
// and the file it writes. The compose helper puts a score in a temporary directory and, on status
// 0, has read_module parse the result. The tests then compare header fields, chosen cells and
// sample records with literal values, or look for message fragments when a score must be refused.
const std::string kComposer = std::string(ZEB4_BINARY_DIR) + "/tools/composer/zeb4-compose";

const char kBase[] =
    "title Test\n"
    "sample 1 beep tone wave=square cycle=32 head=2 cycles=4 vol=50\n"
    "sample 2 hit kick len=600\n";

struct Composed {
  // The raw result of std::system, so only zero against non-zero has meaning here.
  int status = -1;
  std::string errors;
  std::optional<ModuleFile> module;
};

Composed compose(const std::string& score) {
  // The process id keeps test processes running side by side apart; calls within one process reuse
  // the name, so they must not overlap.
  const fs::path dir =
      fs::temp_directory_path() / ("zeb4-compose-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The unnamed stream closes at the end of this statement, so the score is on disk before the
  // command reads it.
  std::ofstream(dir / "t.score") << score;
  const std::string command = kComposer + " " + (dir / "t.score").string() + " -o " +
                              (dir / "t.mod").string() + " >/dev/null 2>" + (dir / "err").string();
  Composed run;
  run.status = std::system(command.c_str());
  std::ifstream err(dir / "err");
  run.errors.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  // Stays empty after a refusal, and also when read_module finds the file too short for its
  // header.
  if (run.status == 0) run.module = read_module((dir / "t.mod").string());
  fs::remove_all(dir);
  return run;
}

TEST(Composer, WritesTheCellsTheOrderAndTheSamplesTheScoreDescribes) {
  const Composed run = compose(std::string(kBase) +
                               "alias K C-2:02\n"
                               "track t ins=1 step=4: C-2/047~ . G-3/C20 ^\n"
                               "track d step=8: K /A01\n"
                               "pattern p: t d+12 - - @0:3=F05\n"
                               "pattern q: t+1 - - - @63:4=B01\n"
                               "order: p q p\n"
                               "restart hold\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(run.module);
  const ModuleFile& m = *run.module;
  EXPECT_EQ(m.song_length, 3);
  // 127 lies beyond the song length of 3, which loop_target reads as no restart.
  EXPECT_EQ(m.restart, 127);
  EXPECT_EQ(m.pattern_count, 2);
  EXPECT_EQ((std::array<int, 3>{m.order[0], m.order[1], m.order[2]}),
            (std::array<int, 3>{0, 1, 0}));
  struct Expect {
    int pattern, row, channel;
    uint16_t period;
    uint8_t sample, effect, param;
  };
  // Channels count from 0 here but from 1 in the score: @0:3 is channel 2. Four steps of 4 rows
  // make t 16 rows long, so row 16 equals row 0.
  constexpr Expect kCells[] = {
      {0, 0, 0, 428, 1, 0x0, 0x47},  // note, sample and arpeggio
      {0, 1, 0, 0, 0, 0x0, 0x47},    // ~ holds the arpeggio over the step
      {0, 3, 0, 0, 0, 0x0, 0x47},    {0, 4, 0, 0, 0, 0x0, 0x00},  // "." is an empty cell
      {0, 8, 0, 143, 1, 0xC, 0x20},                               // G-3
      {0, 12, 0, 0, 0, 0xC, 0x00},                                // ^ silences
      {0, 16, 0, 428, 1, 0x0, 0x47},                              // a 16-row track repeats
      {0, 0, 1, 214, 2, 0x0, 0x00},                               // alias, transposed an octave up
      {0, 8, 1, 0, 0, 0xA, 0x01},    {0, 0, 2, 0, 0, 0xF, 0x05},  // @ROW:CH=EFF on an empty channel
      {1, 0, 0, 404, 1, 0x0, 0x47},                               // t+1: C#2
      {1, 63, 3, 0, 0, 0xB, 0x01},
  };
  for (const auto& e : kCells) {
    const CellView c = m.cell(e.pattern, e.row, e.channel);
    EXPECT_EQ(c.period, e.period) << e.pattern << ":" << e.row << ":" << e.channel;
    EXPECT_EQ(c.sample, e.sample) << e.pattern << ":" << e.row << ":" << e.channel;
    EXPECT_EQ(c.effect, e.effect) << e.pattern << ":" << e.row << ":" << e.channel;
    EXPECT_EQ(c.param, e.param) << e.pattern << ":" << e.row << ":" << e.channel;
  }
  // Six cycles of 32 bytes: the head of 2 gives the loop start of 64, the other 4 the loop length
  // of 128.
  EXPECT_EQ(m.samples[0].length, 32u * 6);
  EXPECT_EQ(m.samples[0].loop_start, 64u);
  EXPECT_EQ(m.samples[0].loop_length, 128u);
  EXPECT_EQ(m.samples[0].volume, 50);
  EXPECT_EQ(m.samples[1].length, 600u);
  EXPECT_EQ(m.samples[1].loop_length, 2u);  // one-shot
  EXPECT_GE(m.samples[1].peak, 120);
  // Header, two patterns and both samples, 3924 bytes in all; the unused sample slots add no data.
  EXPECT_EQ(m.bytes.size(), 1084u + 2 * 1024 + 192 + 600);
}

// "%": a track at a share of its volume, for quieter and louder sections.
TEST(Composer, PlaysATrackAtAShareOfItsVolume) {
  const Composed run = compose(std::string(kBase) +
                               "track t ins=1 step=16: C-2/047~ C-2 G-3/C20 ^\n"
                               "pattern p: t%50 t%150 - -\n"
                               "order: p\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(run.module);
  struct Expect {
    int row, channel;
    uint8_t effect, param;
  };
  // A cell has room for one effect, so the arpeggio at row 0 leaves none for a volume. At 150%, 50
  // becomes 75 and is capped at 64, while C20, which is 32, becomes 48.
  constexpr Expect kCells[] = {
      {0, 0, 0x0, 0x47},   // a note with another effect keeps its sample's volume
      {16, 0, 0xC, 25},    // half of the sample's 50
      {32, 0, 0xC, 0x10},  // C20 halved
      {48, 0, 0xC, 0x00},  // silence stays silence
      {16, 1, 0xC, 64},    // louder, up to the most there is
      {32, 1, 0xC, 48},
  };
  for (const auto& e : kCells) {
    const CellView c = run.module->cell(0, e.row, e.channel);
    EXPECT_EQ(c.effect, e.effect) << e.row << ":" << e.channel;
    EXPECT_EQ(c.param, e.param) << e.row << ":" << e.channel;
  }
}

// "A,B+5": tracks laid end to end, each piece moved on its own, the whole
// repeated to fill the pattern; a run that does not divide 64 is refused.
TEST(Composer, LaysTracksEndToEnd) {
  const Composed run = compose(std::string(kBase) +
                               "track a ins=1 step=4: C-2\n"
                               "track b ins=1 step=4: E-2\n"
                               "pattern p: a,a+5,b,b-4 - - -\n"
                               "order: p\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(run.module);
  // C-2, F-2, E-2, C-2 and again: periods 428, 320, 339, 428, 428 ...
  const uint16_t kPeriods[] = {428, 320, 339, 428, 428, 320};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(run.module->cell(0, i * 4, 0).period, kPeriods[i]) << i;
  const Composed odd = compose(std::string(kBase) +
                               "track a ins=1 step=4: C-2\n"
                               "pattern p: a,a,a - - -\norder: p\n");
  EXPECT_NE(odd.status, 0);
  EXPECT_NE(odd.errors.find("divisor of 64"), std::string::npos) << odd.errors;
}

// A plucked string keeps its pitch as it fades: its bytes repeat every
// `cycle` bytes, closer than at one byte more or less.
TEST(Composer, PlucksAStringThatRepeatsEveryCycle) {
  const Composed run = compose(
      "title Test\nsample 1 harp pluck cycle=40 len=4000 decay=0.5\n"
      "track t ins=1: C-2\npattern p: t - - -\norder: p\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(run.module);
  const uint8_t* data = run.module->bytes.data() + 1084 + 1024;
  const auto difference = [&](int lag) {
    double sum = 0;
    for (int i = 400; i < 3000; ++i) {
      sum += std::abs(int8_t(data[i]) - int8_t(data[i + lag]));
    }
    return sum;
  };
  EXPECT_LT(difference(40) * 2, difference(39));
  EXPECT_LT(difference(40) * 2, difference(41));
}

TEST(Composer, RefusesWhatTheReplayerCannotPlayAsWritten) {
  struct Case {
    const char* lines;
    const char* message;
  };
  // Effect digits differ in base: C41 is hexadecimal, 65, but D64 is decimal, row 64. 903 skips 3
  // * 256 = 768 bytes of a 600-byte sample.
  const Case kCases[] = {
      {"track t ins=1: C-2/E01\n", "does nothing"},
      {"track t ins=1: C-2/C41\n", "volume above 64"},
      {"track t ins=1: C-2/D64\n", "pattern break beyond row 63"},
      {"track t ins=1: G-3/057\n", "arpeggio reaches beyond B-3"},
      {"track t ins=1: C-2:02/903\n", "sample offset beyond the end"},
      {"track t ins=1: C-2:05\n", "sample 5 is not defined"},
      {"track t ins=1 step=3: C-2 . . . .\n", "divisor of 64"},
      {"track t ins=1: H-2\n", "no note"},
      {"limit 2000\ntrack t ins=1: C-2\n", "more than the slot's 2000"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.lines);
    const Composed run = compose(std::string(kBase) + c.lines + "pattern p: t - - -\norder: p\n");
    EXPECT_NE(run.status, 0);
    // A composer that failed to start would also give a non-zero status; the message shows that
    // the intended rule refused the score.
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
  const Composed line = compose(std::string(kBase) + "track t ins=1: C-2 Q-9\n");
  EXPECT_NE(line.errors.find("t.score:4:"), std::string::npos) << line.errors;
}

}  // namespace
}  // namespace zeb4::content_test
