// The replayer, tick by tick, over tiny modules built in code.
#include <gtest/gtest.h>

#include "music/plain_song.h"
#include "music/tables.h"

namespace zeb4::music::test {
namespace {

// Checks the player's state tick by tick, without a machine and without mixing. Each test builds
// its own PlainSong, writes cells and samples into it, advances it with tick() and compares
// channel and player fields. Rows are read on the sixth tick after reset and then every sixth at
// the initial speed; slides and vibrato run on the ticks between. Since nothing mixes here, a
// channel's position moves only when a row sets it or a test assigns it.
constexpr int kTicksToFirstRow = 6;

// Channel 4 carries a marker note in every row of every pattern, so that its
// period tells which pattern and row were read last.
constexpr int kMarkerChannel = 3;
// Not 0, because period 0 in a cell means no note, and high enough to keep the markers inside the
// table's 113 to 856: three patterns use 120 to 311.
constexpr uint16_t kMarkerBase = 120;
void mark_rows(PlainSong& song, int patterns) {
  for (int p = 0; p < patterns; ++p)
    for (int r = 0; r < 64; ++r)
      song.cell({.pattern = p,
                 .row = r,
                 .channel = kMarkerChannel,
                 .period = static_cast<uint16_t>(kMarkerBase + p * 64 + r)});
}
struct PatternRow {
  int pattern, row;
  friend bool operator==(PatternRow, PatternRow) = default;
};
std::ostream& operator<<(std::ostream& os, PatternRow pr) {
  return os << pr.pattern << "/" << pr.row;
}
// Undoes the marker formula: period 253 gives 133, hence pattern 2, row 5. Valid only once a row
// has been read, as the initial period 0 would give negative numbers.
PatternRow last_row(PlainSong& song) {
  const int m = song.channel(kMarkerChannel).period - kMarkerBase;
  return {m / 64, m % 64};
}

std::vector<uint8_t> ramp(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

TEST(Replayer, FirstRowStartsOnTheSixthTick) {
  PlainSong song;
  song.sample(1, ramp(64), 40);
  song.cell({.period = 428, .sample = 1});
  for (int t = 1; t < kTicksToFirstRow; ++t) {
    song.tick();
    EXPECT_EQ(song.channel(0).period, 0) << "tick " << t;
    EXPECT_EQ(song.music.player.order_position, 0);
  }
  song.tick();
  EXPECT_EQ(song.channel(0).period, 428);
  EXPECT_EQ(song.channel(0).step, song.step(428));
  EXPECT_EQ(song.channel(0).volume, 40);
  // The position already names the next order entry and the counter the next row, although row 0
  // has only just been read.
  EXPECT_EQ(song.music.player.order_position, 1);
  EXPECT_EQ(song.music.player.row_counter, 1);
  EXPECT_EQ(song.music.player.samples_per_tick, 320);
}

// Parameter 0 changes nothing, values up to 0x1f set the speed, and 0x20 and up the tempo. The
// expected sample counts fit 16000 divided by tempo * 2 / 5 rounded down: tempo 32 gives 12 and so
// 1333, where an exact 12.8 would give 1250; tempo 255 gives 102 and so 156.
TEST(Replayer, SetSpeedOrTempo) {
  const struct {
    uint8_t parameter, speed, tempo;
    uint16_t samples_per_tick;
  } kCases[] = {{0x00, 6, 125, 320}, {0x03, 3, 125, 320}, {0x1f, 31, 125, 320},
                {0x20, 6, 32, 1333}, {0xff, 6, 255, 156}, {0x7d, 6, 125, 320}};
  for (const auto& c : kCases) {
    PlainSong song;
    song.cell({.effect = kSetSpeed, .parameter = c.parameter});
    song.tick(kTicksToFirstRow);
    const PlayerState& p = song.music.player;
    EXPECT_EQ(p.speed, c.speed) << int{c.parameter};
    EXPECT_EQ(p.tick_counter, c.speed) << int{c.parameter};
    EXPECT_EQ(p.tempo, c.tempo) << int{c.parameter};
    EXPECT_EQ(p.samples_per_tick, c.samples_per_tick) << int{c.parameter};
  }
}

TEST(Replayer, NewSpeedAppliesToTheRowThatSetsIt) {
  PlainSong song;
  mark_rows(song, 1);
  song.cell({.effect = kSetSpeed, .parameter = 0x03});
  song.tick(kTicksToFirstRow);
  song.tick(2);
  EXPECT_EQ(last_row(song), (PatternRow{0, 0}));
  // Speed 3 already governs the row that sets it, so row 1 is read on tick 9, not tick 12.
  song.tick();
  EXPECT_EQ(last_row(song), (PatternRow{0, 1}));
}

// The row is the high nibble times ten plus the low nibble, held to 63: 0x1a gives 10 + 10 = 20,
// 0x5e gives 50 + 14 = 64 and so 63.
TEST(Replayer, PatternBreakReadsDigitsAsDecimal) {
  const struct {
    uint8_t parameter;
    int row;
  } kCases[] = {{0x15, 15}, {0x1a, 20}, {0x00, 0}, {0x63, 63}, {0x64, 63}, {0x5e, 63}, {0xff, 63}};
  for (const auto& c : kCases) {
    PlainSong song(2, {0, 1});
    mark_rows(song, 2);
    song.cell({.effect = kPatternBreak, .parameter = c.parameter});
    song.tick(2 * kTicksToFirstRow);
    EXPECT_EQ(last_row(song), (PatternRow{1, c.row})) << int{c.parameter};
    song.tick(kTicksToFirstRow);
    // Pattern 1 is the last in the order and there is no restart, so from row 63 the player has
    // nowhere to go and stays.
    EXPECT_EQ(last_row(song), (PatternRow{1, std::min(c.row + 1, 63)}));
  }
}

// The jump picks the position and the break the row. The jump alone would lead to 2/0, the break
// alone to 1/5.
TEST(Replayer, JumpAndBreakInOneRow) {
  PlainSong song(3, {0, 1, 2});
  mark_rows(song, 3);
  song.cell({.effect = kPositionJump, .parameter = 2});
  song.cell({.channel = 1, .effect = kPatternBreak, .parameter = 0x05});
  song.tick(2 * kTicksToFirstRow);
  EXPECT_EQ(last_row(song), (PatternRow{2, 5}));
}

// Channels take effect in rising order, so channel 1's jump to 1 replaces channel 0's jump to 2.
TEST(Replayer, HigherChannelWinsTheJump) {
  PlainSong song(3, {0, 1, 2});
  mark_rows(song, 3);
  song.cell({.effect = kPositionJump, .parameter = 2});
  song.cell({.channel = 1, .effect = kPositionJump, .parameter = 1});
  song.tick(2 * kTicksToFirstRow);
  EXPECT_EQ(last_row(song), (PatternRow{1, 0}));
}

// Both patterns break off after one row, so the third row tick meets the end of the song. Restart
// 0 returns to pattern 0; restart 1 reads order entry 1 again, which shows the same marker as
// staying put.
TEST(Replayer, EndOfSongRestartsOrStaysOnTheLastRow) {
  const struct {
    uint8_t restart;
    PatternRow third;
  } kCases[] = {{0, {0, 0}}, {kNoRestart, {1, 0}}, {1, {1, 0}}};
  for (const auto& c : kCases) {
    PlainSong song(2, {0, 1}, c.restart);
    mark_rows(song, 2);
    song.cell({.effect = kPatternBreak});
    song.cell({.pattern = 1, .effect = kPatternBreak});
    song.cell(
        {.pattern = 1, .channel = 1, .effect = kVolumeSlide, .parameter = 0x10});  // up, running on
    song.tick(kTicksToFirstRow);
    EXPECT_EQ(last_row(song), (PatternRow{0, 0}));
    song.tick(kTicksToFirstRow);
    EXPECT_EQ(last_row(song), (PatternRow{1, 0}));
    song.tick(kTicksToFirstRow);
    EXPECT_EQ(last_row(song), c.third) << int{c.restart};
  }
}

TEST(Replayer, JumpPastTheEndWithoutRestartStaysForGood) {
  PlainSong song(2, {0, 1}, kNoRestart);
  mark_rows(song, 2);
  song.cell({.effect = kPositionJump, .parameter = 5});
  song.cell({.channel = 1, .effect = kVolumeSlide, .parameter = 0x10});
  song.tick(kTicksToFirstRow);
  const uint8_t row_counter = song.music.player.row_counter;
  // Sixty ticks contain ten row ticks, which do not slide; the other 50 raise the volume from 0 by
  // 1 each.
  song.tick(10 * kTicksToFirstRow);
  EXPECT_EQ(last_row(song), (PatternRow{0, 0}));
  EXPECT_EQ(song.music.player.row_counter, row_counter);
  // The slide of the last row goes on on every tick that is not a row tick.
  EXPECT_EQ(song.channel(1).volume, 50);
  // Twenty more slide ticks would make 70, so this also checks the upper bound of 64.
  song.tick(4 * kTicksToFirstRow);
  EXPECT_EQ(song.channel(1).volume, 64);
}

TEST(Replayer, EmptyModulePlaysNothing) {
  PlainSong song(1, {});
  song.tick(100);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(song.channel(n).step, 0);
  // Reading a row would have left 1 here, as in the first test; 64 shows that none of the 16 row
  // ticks found one.
  EXPECT_EQ(song.music.player.row_counter, 64);
}

TEST(Replayer, SampleNumberWithoutANoteSwitchesInPlace) {
  PlainSong song;
  song.sample(1, ramp(100), 20, 0, 0);
  song.sample(2, ramp(300), 50, 40, 200);
  song.cell({.period = 428, .sample = 1});
  song.cell({.row = 1, .sample = 2});
  song.tick(kTicksToFirstRow);
  Channel& ch = song.channel(0);
  // Plants a position that starting a note would reset to 0, so that finding it unchanged proves
  // the switch happened in place.
  ch.position = 77;
  ch.fraction = 0x40;
  song.tick(kTicksToFirstRow);
  EXPECT_EQ(ch.volume, 50);
  EXPECT_EQ(ch.sample_data, song.music.module.sample_data[1]);
  EXPECT_EQ(ch.length, 300);
  EXPECT_EQ(ch.loop_start, 40);
  EXPECT_EQ(ch.loop_length, 200);
  EXPECT_EQ(ch.position, 77);
  EXPECT_EQ(ch.fraction, 0x40);
  EXPECT_EQ(ch.period, 428);
}

// A cell has eight bits for the sample number, so 32 can occur though the table ends at 31. The
// number is ignored, volume included, but the note still plays.
TEST(Replayer, SampleNumberPastTheTableKeepsTheSample) {
  PlainSong song;
  song.sample(1, ramp(100), 20);
  song.cell({.period = 428, .sample = 1});
  song.cell({.row = 1, .period = 404, .sample = 32});
  song.tick(2 * kTicksToFirstRow);
  EXPECT_EQ(song.channel(0).sample_data, song.music.module.sample_data[0]);
  EXPECT_EQ(song.channel(0).volume, 20);
  EXPECT_EQ(song.channel(0).period, 404);
}

TEST(Replayer, SampleVolumeAboveSixtyFourIsBounded) {
  PlainSong song;
  song.sample(1, ramp(100), 100);
  song.cell({.period = 428, .sample = 1});
  song.tick(kTicksToFirstRow);
  EXPECT_EQ(song.channel(0).volume, 64);
}

// On the row tick the note becomes a target instead of starting; the slide towards it begins one
// tick later.
TEST(Replayer, TonePortamentoWithANoteOnlySetsTheTarget) {
  PlainSong song;
  song.sample(1, ramp(100));
  song.cell({.period = 428, .sample = 1});
  song.cell({.row = 1, .period = 404, .effect = kTonePortamento, .parameter = 0x05});
  song.tick(kTicksToFirstRow);
  Channel& ch = song.channel(0);
  ch.position = 33;
  song.tick(kTicksToFirstRow);
  EXPECT_EQ(ch.period, 428);
  EXPECT_EQ(ch.step, song.step(428));
  EXPECT_EQ(ch.position, 33);
  EXPECT_EQ(ch.target_period, 404);
  EXPECT_EQ(ch.tone_portamento_speed, 5);
}

// Unlike plain tone portamento, the combined effect starts its note on the row tick. Row 0 leaves
// target 428 and speed 5 behind, so a slide towards it would pull the period off 404. The period
// holds still while the volume falls by 1 on each of five ticks, from 30 to 25.
TEST(Replayer, TonePortamentoWithVolumeSlideStartsTheNote) {
  PlainSong song;
  song.sample(1, ramp(100), 30);
  song.cell({.period = 428, .sample = 1, .effect = kTonePortamento, .parameter = 0x05});
  song.cell({.row = 1, .period = 404, .effect = kTonePortamentoVolumeSlide, .parameter = 0x01});
  song.tick(kTicksToFirstRow);
  Channel& ch = song.channel(0);
  ch.position = 33;
  song.tick(kTicksToFirstRow);
  EXPECT_EQ(ch.period, 404);
  EXPECT_EQ(ch.step, song.step(404));
  EXPECT_EQ(ch.position, 0);
  song.tick(5);
  EXPECT_EQ(ch.period, 404);
  EXPECT_EQ(ch.volume, 25);
}

TEST(Replayer, TonePortamentoByTick) {
  PlainSong song;
  song.sample(1, ramp(100));
  song.cell({.period = 428, .sample = 1});
  song.cell({.row = 1, .period = 404, .effect = kTonePortamento, .parameter = 0x05});
  song.cell({.row = 2, .effect = kTonePortamento});  // the remembered speed
  song.tick(2 * kTicksToFirstRow);
  // 408 - 5 = 403 would overshoot, so the fifth tick stops at 404. The sixth value belongs to row
  // 2's row tick, which does not slide.
  constexpr int16_t kExpected[] = {423, 418, 413, 408, 404, 404, 404, 404};
  for (int16_t p : kExpected) {
    song.tick();
    EXPECT_EQ(song.channel(0).period, p);
    EXPECT_EQ(song.channel(0).step, song.step(p));
  }
}

TEST(Replayer, NoteAboveTheTablePlaysAtItsLowestPitch) {
  PlainSong song;
  song.sample(1, ramp(100));
  song.cell({.period = 906, .sample = 1});
  song.cell({.channel = 1, .period = 428, .sample = 1});
  song.cell({.row = 1, .channel = 1, .period = 906, .effect = kTonePortamento, .parameter = 0xff});
  song.tick(kTicksToFirstRow);
  EXPECT_EQ(song.channel(0).step, song.step(856));
  song.tick(kTicksToFirstRow + 3);
  EXPECT_EQ(song.channel(1).period, 856);
  EXPECT_EQ(song.channel(1).step, song.step(856));
}

// The offset lands after the note has set position 0, with or without a
// note, remembered when the parameter is 0, and never held to the length.
TEST(Replayer, SampleOffset) {
  const struct {
    uint16_t second_period;
    uint8_t second_parameter;
    uint16_t position;
  } kCases[] = {{404, 0x00, 0x1000}, {0, 0x20, 0x2000}, {0, 0x00, 0x1000}, {404, 0xff, 0xff00}};
  for (const auto& c : kCases) {
    PlainSong song;
    song.sample(1, ramp(100));
    song.cell({.period = 428, .sample = 1, .effect = kSampleOffset, .parameter = 0x10});
    song.cell({.row = 1,
               .period = c.second_period,
               .effect = kSampleOffset,
               .parameter = c.second_parameter});
    song.tick(kTicksToFirstRow);
    Channel& ch = song.channel(0);
    EXPECT_EQ(ch.position, 0x1000);
    // Moves the channel away from 0x1000, so that the cases expecting 0x1000 again show the offset
    // being applied anew.
    ch.position = 77;
    ch.fraction = 0x40;
    song.tick(kTicksToFirstRow);
    EXPECT_EQ(ch.position, c.position) << c.second_period << "/" << int{c.second_parameter};
    EXPECT_EQ(ch.fraction, 0x40);
    song.tick(kTicksToFirstRow - 1);  // nothing on the other ticks
    EXPECT_EQ(ch.position, c.position);
  }
}

// Both nibbles of a slide count: 0x31 adds 3 and takes 1, so each tick gains 2. Results stay
// within 0 to 64: 3 - 15 gives 0, 60 + 15 gives 64.
TEST(Replayer, SetVolumeAndVolumeSlide) {
  const struct {
    uint8_t start, effect, parameter;
    std::vector<int> volumes;  // after the row tick, then after each tick
  } kCases[] = {
      {10, kSetVolume, 0x41, {64, 64, 64}},
      {10, kSetVolume, 0x20, {32, 32}},
      {3, kVolumeSlide, 0x0f, {3, 0, 0}},
      {60, kVolumeSlide, 0xf0, {60, 64, 64}},
      {10, kVolumeSlide, 0x31, {10, 12, 14, 16, 18, 20}},
  };
  for (const auto& c : kCases) {
    PlainSong song;
    song.sample(1, ramp(100), c.start);
    song.cell({.period = 428, .sample = 1, .effect = c.effect, .parameter = c.parameter});
    song.tick(kTicksToFirstRow);
    for (size_t i = 0; i < c.volumes.size(); ++i) {
      EXPECT_EQ(song.channel(0).volume, c.volumes[i])
          << int{c.effect} << "/" << int{c.parameter} << " tick " << i;
      song.tick();
    }
  }
}

// The period is held between 113 and 856: 200 - 255 is negative and becomes 113, 832 + 32 = 864
// becomes 856.
TEST(Replayer, PortamentoStopsAtTheTableEnds) {
  const struct {
    uint16_t period;
    uint8_t effect, parameter;
    int16_t after_one, after_two;
  } kCases[] = {{200, kPortamentoUp, 0xff, 113, 113},
                {428, kPortamentoUp, 0x10, 412, 396},
                {800, kPortamentoDown, 0x20, 832, 856},
                {850, kPortamentoDown, 0xff, 856, 856}};
  for (const auto& c : kCases) {
    PlainSong song;
    song.sample(1, ramp(100));
    song.cell({.period = c.period, .sample = 1, .effect = c.effect, .parameter = c.parameter});
    song.tick(kTicksToFirstRow + 1);
    EXPECT_EQ(song.channel(0).period, c.after_one);
    EXPECT_EQ(song.channel(0).step, song.step(c.after_one));
    song.tick();
    EXPECT_EQ(song.channel(0).period, c.after_two);
  }
}

// Speed nibble 4 moves the position by 16 a tick, before the table is read, so the first swing
// uses 16, not 0. Each offset is added to the unchanged period, so swings do not accumulate: 98 *
// 8 >> 7 = 6 gives 434.
TEST(Replayer, VibratoMovesOnlyTheStep) {
  PlainSong song;
  song.sample(1, ramp(100));
  song.cell({.period = 428, .sample = 1, .effect = kVibrato, .parameter = 0x48});
  song.tick(kTicksToFirstRow);
  // Positions 16, 32, 48, 64, 80: table 98, 180, 236, 255, 236, times 8, >> 7.
  constexpr int kPeriods[] = {434, 439, 442, 443, 442};
  for (int p : kPeriods) {
    song.tick();
    EXPECT_EQ(song.channel(0).step, song.step(p));
    EXPECT_EQ(song.channel(0).period, 428);
  }
}

TEST(Replayer, VibratoRemembersNibblesAndSwingsBothWays) {
  PlainSong song;
  song.sample(1, ramp(100));
  song.cell({.period = 428, .sample = 1, .effect = kVibrato, .parameter = 0x48});
  song.cell({.row = 1, .effect = kVibrato});             // both nibbles remembered
  song.cell({.row = 2, .effect = kVibratoVolumeSlide});  // vibrato with volume slide
  song.tick(2 * kTicksToFirstRow);
  EXPECT_EQ(song.channel(0).effect, 0x448);
  // No note in the row: the position runs on from 80.
  song.tick();
  EXPECT_EQ(song.channel(0).vibrato_position, 96);
  song.tick(4);
  EXPECT_EQ(song.channel(0).vibrato_position, 160);
  song.tick();  // the row tick of effect 6 does not move it
  EXPECT_EQ(song.channel(0).vibrato_position, 160);
  song.tick();
  // Position 176 (128 and more lowers the period): index 12, table 236, amount 14.
  EXPECT_EQ(song.channel(0).vibrato_position, 176);
  EXPECT_EQ(song.channel(0).step, song.step(428 - 14));
}

TEST(Replayer, VibratoNeverGoesBelowTheLowestPeriod) {
  PlainSong song;
  song.sample(1, ramp(100));
  song.cell({.period = 107, .sample = 1, .effect = kVibrato, .parameter = 0xff});
  for (int r = 1; r < 64; ++r) song.cell({.row = r, .effect = kVibrato, .parameter = 0xff});
  song.tick(kTicksToFirstRow);
  // The upper limit alone would also pass if the pitch never came near it. Depth 15 swings by up
  // to 255 * 15 >> 7 = 29, enough to carry 107 down to 78, so the bound must be met.
  bool reached_bound = false;
  for (int t = 0; t < 200; ++t) {
    song.tick();
    EXPECT_LE(song.channel(0).step, song.step(113));
    reached_bound |= song.channel(0).step == song.step(113);
  }
  EXPECT_TRUE(reached_bound);
}

// Each nibble counts table entries towards higher pitch: 3 and 7 from 428 lead to 360 and 285, and
// a nibble of 0 keeps the base. Counts that run past the end stop at 113.
TEST(Replayer, ArpeggioSetUpFindsTheTablePeriod) {
  const struct {
    uint16_t period;
    uint8_t parameter;
    int base, x, y;
  } kCases[] = {
      {428, 0x37, 428, 360, 285},
      {430, 0x37, 428, 360, 285},  // between entries: the next higher pitch
      {856, 0xc0, 856, 428, 856},
      {120, 0xf1, 120, 113, 113},  // past the table: its last entry
  };
  for (const auto& c : kCases) {
    PlainSong song;
    song.sample(1, ramp(100));
    song.cell({.period = c.period, .sample = 1, .effect = kArpeggio, .parameter = c.parameter});
    song.tick(kTicksToFirstRow);
    const auto& steps = song.channel(0).arpeggio_steps;
    EXPECT_EQ(steps[0], song.step(c.base)) << c.period;
    EXPECT_EQ(steps[1], song.step(c.x)) << c.period;
    EXPECT_EQ(steps[2], song.step(c.y)) << c.period;
    EXPECT_EQ(song.channel(0).step, song.step(c.period));  // the note's own step on the row tick
  }
}

// Period 0 is below every table entry, so the base falls on the last one, 113, and both nibbles,
// pointing further on, stay there.
TEST(Replayer, ArpeggioOnASilentChannelUsesTheLastEntry) {
  PlainSong song;
  song.cell({.effect = kArpeggio, .parameter = 0x37});
  song.tick(kTicksToFirstRow);
  for (uint16_t s : song.channel(0).arpeggio_steps) EXPECT_EQ(s, song.step(113));
}

}  // namespace
}  // namespace zeb4::music::test
