// The mixer over plain channel records and the replayer it drives.
#include "music/mixer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "music/plain_song.h"
#include "music/replayer.h"
#include "music/tables.h"

namespace zeb4::music::test {
namespace {

constexpr uint16_t kOneByte = 0x100;  // a step of 1.0

// Tables whose row 64 adds the sample byte itself, so that the output shows
// which byte was read (80h + byte, modulo 256).
Tables identity_tables() {
  // The mixer looks up volume * 256 + byte, so only the row for volume 64 is replaced. Bytes of
  // 80h and above are stored as negative numbers but add the same modulo 256: 200 becomes -56, and
  // 128 - 56 = 72 = (128 + 200) - 256.
  Tables t;
  build_tables(t, kDefaultMixRate);
  for (int b = 0; b < 256; ++b)
    t.volume[static_cast<size_t>(64 * 256 + b)] = static_cast<int8_t>(b);
  return t;
}

std::vector<uint8_t> indexes(size_t n) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), uint8_t{0});
  return v;
}

// Mixes `n` samples of one channel over silence; returns the bytes read
// (output - 80h) or -1 where the channel added nothing.
std::vector<int> mix(Channel& ch, const Tables& t, const std::vector<uint8_t>& storage,
                     uint16_t n) {
  std::vector<uint8_t> out(n, kSilence);
  mix_channel(ch, t, storage.data(), out.data(), n);
  std::vector<int> read(n);
  // A byte of 0 leaves the output at silence too and would be taken for "nothing added", which is
  // why byte_at never returns 0.
  for (uint16_t i = 0; i < n; ++i) read[i] = out[i] == kSilence ? -1 : uint8_t(out[i] - kSilence);
  return read;
}

// Volume 64 selects the row that identity_tables replaces. Position and fraction keep the record's
// defaults, and tests that need others set them afterwards.
Channel channel_for(uint16_t length, uint16_t loop_start, uint16_t loop_length,
                    uint16_t step = kOneByte) {
  Channel ch;
  ch.sample_data = platform::FarPtr{0, 0x1000};
  ch.length = length;
  ch.loop_start = loop_start;
  ch.loop_length = loop_length;
  ch.volume = 64;
  ch.step = step;
  return ch;
}

// Byte i of the test samples; never 0, so that every byte read shows.
int byte_at(size_t i) {
  // Values run from 1 to 255 and then repeat, so bytes 0 and 255 both hold 1; reads that are a
  // multiple of 255 bytes apart look alike.
  return static_cast<int>(i % 255 + 1);
}

// Storage as the loader gives it: length / 16 + 1 paragraphs.
std::vector<uint8_t> storage_for(uint16_t length) {
  // There is always at least one byte behind the sample: 32 bytes get 3 paragraphs, 48 bytes.
  // Those extra bytes stay 0, so a read past the end shows as -1 in mix().
  std::vector<uint8_t> bytes((length / 16 + 1) * 16u);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(byte_at(i));
  return bytes;
}

// A loop length of 2 counts as no loop. The channel falls silent after byte 31, and its position
// stays at or beyond the length, which marks it as ended.
TEST(Mixer, LoopLengthTwoPlaysOnceAndFourLoops) {
  const Tables t = identity_tables();
  const auto storage = storage_for(32);
  Channel once = channel_for(32, 0, 2);
  const auto a = mix(once, t, storage, 40);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(a[i], byte_at(size_t(i)));
  for (int i = 32; i < 40; ++i) EXPECT_EQ(a[i], -1);
  EXPECT_GE(once.position, 32);

  // The loop ends at byte 4 of 32, and already the first run turns back there; bytes 4 to 31 are
  // never played.
  Channel looping = channel_for(32, 0, 4);
  const auto b = mix(looping, t, storage, 40);
  for (int i = 4; i < 40; ++i) EXPECT_EQ(b[i], b[i % 4]) << i;  // bytes 0..3 over and over
}

TEST(Mixer, LoopingSamplePlaysToTheLoopEndThenTheLoop) {
  const Tables t = identity_tables();
  const auto storage = storage_for(808);
  Channel ch = channel_for(808, 776, 32);
  // The loop runs from 776 to 808, the end of the sample. Output 808 therefore reads byte 776
  // again, and the 96 samples behind the first run make three full rounds.
  const auto read = mix(ch, t, storage, 808 + 3 * 32);
  for (size_t i = 0; i < read.size(); ++i) {
    const size_t byte = i < 808 ? i : 776 + (i - 808) % 32;
    EXPECT_EQ(read[i], byte_at(byte)) << i;
  }
}

TEST(Mixer, OneShotEndsForTheRestOfTheBlockAndLater) {
  const Tables t = identity_tables();
  const auto storage = storage_for(100);
  Channel ch = channel_for(100, 0, 0, 0x180);  // 1.5 bytes a sample
  const auto first = mix(ch, t, storage, 320);
  // Output i reads position 1.5 * i: output 66 reads byte 99, the last one, and output 67 would be
  // at 100.5, past the end.
  EXPECT_EQ(first[66], byte_at(99));
  for (int i = 67; i < 320; ++i) EXPECT_EQ(first[i], -1);
  EXPECT_GE(ch.position, 100);
  const auto later = mix(ch, t, storage, 320);
  for (int r : later) EXPECT_EQ(r, -1);
}

// Starts at 10.75 and adds 1.25 each time: 12.0, 13.25, 14.5, then 15.75. The bytes read are the
// whole parts, and the position left behind is 15 with fraction C0h.
TEST(Mixer, FractionCarriesIntoThePosition) {
  const Tables t = identity_tables();
  const auto storage = storage_for(200);
  Channel ch = channel_for(200, 0, 0, 0x0140);  // 1.25
  ch.position = 10;
  ch.fraction = 0xc0;
  const auto read = mix(ch, t, storage, 4);
  EXPECT_EQ(read, (std::vector<int>{byte_at(10), byte_at(12), byte_at(13), byte_at(14)}));
  EXPECT_EQ(ch.position, 15);
  EXPECT_EQ(ch.fraction, 0xc0);
}

// A table entry is byte * volume / 256, rounded down, with the byte taken as signed. 80h at 64
// gives -32, so four channels make 128 - 128 = 0; 7Fh gives 31, so four make 128 + 124 = FCh. FFh
// at volume 1 is -1/256, which rounds down to -1 and gives 7Fh.
TEST(Mixer, SumIsModuloTwoFiftySixFromSilence) {
  Tables t;
  build_tables(t, kDefaultMixRate);
  const struct {
    uint8_t byte, volume;
    int channels;
    uint8_t out;
  } kCases[] = {{0x80, 64, 4, 0x00},
                {0x7f, 64, 4, 0xfc},
                {0x7f, 0, 4, 0x80},
                {0xff, 1, 1, 0x7f},
                {0x40, 64, 2, 0xa0}};
  for (const auto& c : kCases) {
    std::vector<uint8_t> storage(48, c.byte);
    std::vector<uint8_t> out(16, kSilence);
    for (int n = 0; n < c.channels; ++n) {
      Channel ch = channel_for(32, 0, 0);
      ch.volume = c.volume;
      mix_channel(ch, t, storage.data(), out.data(), 16);
    }
    for (uint8_t o : out) EXPECT_EQ(o, c.out) << int{c.byte} << " at " << int{c.volume};
  }
}

// The storage pointer passed in decides, since the record itself still has a non-null sample_data.
// The position must not move on while there is nothing to read.
TEST(Mixer, NullSampleAddsNothingAndStays) {
  const Tables t = identity_tables();
  Channel ch = channel_for(14, 0, 8);
  ch.position = 3;
  std::vector<uint8_t> out(64, kSilence);
  mix_channel(ch, t, nullptr, out.data(), 64);
  for (uint8_t o : out) EXPECT_EQ(o, kSilence);
  EXPECT_EQ(ch.position, 3);
}

// Positions and loops that would lead outside the sample: everything read
// lies inside the loop (or the sample), in exact-size storage under ASan.
TEST(Mixer, ReadsNothingOutsideTheSample) {
  const Tables t = identity_tables();
  const struct {
    const char* what;
    uint16_t length, loop_start, loop_length, step, position;
    // An `end` of 0 marks the case in which nothing at all may be read.
    int lowest, end;  // every byte read lies in lowest..end-1 from the second sample on
  } kCases[] = {
      {"offset past the loop", 808, 776, 32, kOneByte, 0x4000, 776, 808},
      {"offset at 65535", 808, 776, 32, kOneByte, 0xffff, 776, 808},
      {"loop end past the bytes", 808, 700, 400, kOneByte, 0, 0, 808},
      {"step longer than the loop", 808, 776, 4, 0xe100, 0, 0, 808},
      {"loop wholly outside", 100, 200, 40, kOneByte, 0, 0, 100},
      {"one-shot offset past the end", 100, 0, 0, kOneByte, 0x0900, 0, 0},
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> storage(c.length);  // exactly the bytes, nothing behind
    for (size_t i = 0; i < storage.size(); ++i) storage[i] = static_cast<uint8_t>(byte_at(i));
    Channel ch = channel_for(c.length, c.loop_start, c.loop_length, c.step);
    ch.position = c.position;
    std::vector<uint8_t> out(4096, kSilence);
    mix_channel(ch, t, storage.data(), out.data(), 4096);
    if (c.end == 0) {
      for (uint8_t o : out) EXPECT_EQ(o, kSilence) << c.what;
      // A one-shot that starts beyond its end is left as it is, its position neither moved on nor
      // brought back.
      EXPECT_EQ(ch.position, c.position) << c.what;
    } else {
      // The first output is left out because a channel may start outside its loop. For a lowest
      // byte of 776 each later value must be at least byte_at(776) = 12, which an output that
      // added nothing fails too. With a lowest byte of 0 the value proves nothing, and the
      // exact-size storage is what limits the reads.
      for (size_t i = 1; i < out.size(); ++i) {
        const int b = uint8_t(out[i] - kSilence);
        EXPECT_TRUE(b >= byte_at(size_t(c.lowest)) || c.lowest == 0) << c.what << " at " << i;
      }
      // The position may be left past the end by one step, to be brought back at the next read:
      // end - 1 plus 255 whole bytes plus a carry from the fraction is end + 255.
      EXPECT_LT(ch.position, c.end + 256) << c.what;
    }
  }
}

// The one-pass block mixer gives the bytes and positions of silence followed
// by mix_channel for channels 1 to 4, over random channel states.
TEST(Mixer, BlockMixerEqualsChannelAfterChannel) {
  Tables t;
  build_tables(t, kDefaultMixRate);
  std::mt19937 random(11);
  // There is no guard for 0 here, so callers must pass at least 1; that is why lengths go through
  // std::max before they serve as a limit.
  const auto pick = [&](uint32_t below) { return static_cast<uint16_t>(random() % below); };
  for (int trial = 0; trial < 300; ++trial) {
    std::array<Channel, kChannelCount> one_pass{};
    std::array<std::vector<uint8_t>, kChannelCount> storage;
    std::array<const uint8_t*, kChannelCount> samples{};
    for (size_t c = 0; c < kChannelCount; ++c) {
      Channel& ch = one_pass[c];
      // A quarter of the samples have under 40 bytes, some none at all. Loop lengths of 0..4 below
      // fall on both sides of the limit between playing once and looping.
      ch.length = pick(4) == 0 ? pick(40) : pick(3000);
      ch.loop_start = pick(3) == 0 ? pick(3200) : pick(std::max<uint16_t>(ch.length, 1));
      ch.loop_length = pick(4) == 0 ? pick(5) : pick(3000);
      ch.position = pick(5) == 0 ? pick(65535) : pick(std::max<uint16_t>(ch.length, 1));
      ch.fraction = static_cast<uint8_t>(pick(256));
      ch.step = pick(6) == 0 ? pick(0xe101) : pick(0x300);
      ch.volume = static_cast<uint8_t>(pick(65));
      storage[c].resize(ch.length);
      for (auto& b : storage[c]) b = static_cast<uint8_t>(random());
      // One channel in eight has no storage, so the block mixer must leave it out while it mixes
      // the others.
      samples[c] = pick(8) == 0 ? nullptr : storage[c].data();
      if (samples[c] != nullptr) ch.sample_data = platform::FarPtr{0, 0x1000};
    }
    std::array<Channel, kChannelCount> by_channel = one_pass;
    for (int block = 0; block < 8; ++block) {
      const uint16_t n = static_cast<uint16_t>(1 + pick(kMaxBlock));
      std::vector<uint8_t> expected(n, kSilence);
      for (size_t c = 0; c < kChannelCount; ++c)
        mix_channel(by_channel[c], t, samples[c], expected.data(), n);
      // Filled with something other than silence: unlike mix_channel, mix_block has to put down
      // the silence itself.
      std::vector<uint8_t> actual(n, 0x11);
      mix_block(one_pass, t, samples, actual.data(), n);
      ASSERT_EQ(actual, expected) << "trial " << trial << " block " << block;
      ASSERT_EQ(one_pass, by_channel) << "trial " << trial << " block " << block;
    }
  }
}

// 1024 samples are three blocks of 320 and 64 samples of a fourth, which is mixed whole; 256 stay
// for the next request. Taking those runs no tick, and one sample more starts the fifth block, so
// the counter goes 6, 2, 2, 1.
TEST(Mixer, RequestSpansBlocksWithOneTickEach) {
  PlainSong song;
  reset_mixer(song.music);
  std::vector<uint8_t> out(1024);
  fill_output(song.music, song.memory, out.data(), 1024);
  EXPECT_EQ(song.music.player.tick_counter, 6 - 4);  // four blocks, four ticks
  EXPECT_EQ(song.music.mixer.samples_left, 256);
  EXPECT_EQ(song.music.mixer.cursor, 64);
  fill_output(song.music, song.memory, out.data(), 256);
  EXPECT_EQ(song.music.player.tick_counter, 2);  // the left-over samples come first
  fill_output(song.music, song.memory, out.data(), 1);
  EXPECT_EQ(song.music.player.tick_counter, 1);
}

TEST(Mixer, SplitOfRequestsDoesNotChangeTheStream) {
  const auto render = [](std::initializer_list<uint32_t> requests) {
    PlainSong song;
    song.sample(1, indexes(3000), 50, 1000, 2000);
    song.cell({.period = 300, .sample = 1, .effect = kArpeggio, .parameter = 0x47});
    song.cell({.row = 1,
               .channel = 1,
               .period = 214,
               .sample = 1,
               .effect = kSetSpeed,
               .parameter = 0x21});
    reset_mixer(song.music);
    std::vector<uint8_t> out;
    for (uint32_t n : requests) {
      std::vector<uint8_t> part(n);
      fill_output(song.music, song.memory, part.data(), n);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  };
  const auto whole = render({20000});
  EXPECT_EQ(render({1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024,
                    1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 544}),
            whole);
  // Both splits add up to 20,000. This one ends a request exactly at the first block's end (1 +
  // 319), then cuts blocks at uneven places and spans many in one request. The tempo change on row
  // 1 lies well inside the stream.
  EXPECT_EQ(render({1, 319, 7000, 1333, 11347}), whole);
}

TEST(Mixer, TempoChangeTakesEffectWithTheNextBlock) {
  PlainSong song;
  song.cell({.effect = kSetSpeed, .parameter = 0x20});
  reset_mixer(song.music);
  std::vector<uint8_t> out(4096);
  // The counter starts at 6, so the sixth tick plays row 0. The block that tick belongs to is
  // still 320 samples long, and the request ends exactly with it; the new length of 1333 first
  // counts for the block after it.
  fill_output(song.music, song.memory, out.data(), 6 * 320);  // the sixth block's tick sets it
  EXPECT_EQ(song.music.mixer.samples_left, 0);
  EXPECT_EQ(song.music.player.samples_per_tick, 1333);
  fill_output(song.music, song.memory, out.data(), 1);
  EXPECT_EQ(song.music.mixer.samples_left, 1332);
}

TEST(Mixer, ArpeggioStepBlockByBlock) {
  PlainSong song;
  song.sample(1, indexes(64), 64, 0, 64);
  song.cell({.period = 428, .sample = 1, .effect = kArpeggio, .parameter = 0x37});
  reset_mixer(song.music);
  std::vector<uint8_t> out(320);
  // Brings the song to the tick that plays row 0; only then does the channel have a note.
  for (int b = 0; b < 6; ++b) fill_output(song.music, song.memory, out.data(), 320);
  // The step in force while each of the next blocks is mixed.
  const int kPeriods[] = {428, 428, 360, 285, 428, 360, 360, 360};
  for (int p : kPeriods) {
    // Checked before the fill, because a block is mixed with the step as it stands and its tick
    // then sets the step for the next one.
    EXPECT_EQ(song.channel(0).step, song.step(p));
    fill_output(song.music, song.memory, out.data(), 320);
  }
}

}  // namespace
}  // namespace zeb4::music::test
