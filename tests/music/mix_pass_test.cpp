// Every mix pass this processor runs against the scalar pass: the same
// bytes and the same positions, on random channel records of every kind the
// mixer meets, with each sample in storage of exactly its length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "music/mixer.h"
#include "music/plain_song.h"
#include "music/tables.h"
#include "platform/vector_level.h"

namespace zeb4::music::test {
namespace {

using Pick = std::function<uint32_t(uint32_t)>;  // a random number below its argument

struct RecordCase {
  const char* what;
  // Fills in length, loop, position, fraction and step; volume and bytes are random.
  std::function<void(Channel&, const Pick&)> make;
};

uint16_t u16(uint32_t v) {
  return static_cast<uint16_t>(v);
}

// Steps as the step table gives them at 4000..48000 per second, and beyond.
uint16_t some_step(const Pick& pick) {
  // Steps are fractions of 256: 0x100 moves one sample byte per output byte, 0x180 one and a half.
  // The four ranges are equally likely, so slow steps are mixed with ones that jump up to nearly
  // 256 bytes.
  switch (pick(4)) {
    case 0:
      return u16(pick(0x101));  // up to 1.0
    case 1:
      return u16(0x100 + pick(0x110));  // up to the highest note at 16000
    case 2:
      return u16(pick(0x1000));  // high notes at low mix rates
    default:
      return u16(pick(0x10000));  // period 0 and sample offsets at any rate
  }
}

// The entries set length before the other fields, whose ranges are taken from it, and the length
// is at least 1, so a channel has a byte of storage. pick excludes its argument: a + 1 inside it
// lets a loop end exactly at the sample's end.
const RecordCase kRecordCases[] = {
    {"one-shot ending in the block",
     [](Channel& ch, const Pick& pick) {
       ch.length = u16(16 + pick(3000));
       ch.loop_length = u16(pick(3));  // 0 and 2 play once
       // Starts at most 799 bytes before the end; the min keeps a short sample from going below 0:
       // length 100 with a pick of 700 starts at 0.
       ch.position = u16(ch.length - std::min<uint32_t>(ch.length, pick(800)));
       ch.step = some_step(pick);
     }},
    {"loop ending at the sample's last byte",
     [](Channel& ch, const Pick& pick) {
       ch.length = u16(16 + pick(3000));
       ch.loop_length = u16(4 + pick(ch.length - 4));
       ch.loop_start = u16(ch.length - ch.loop_length);
       ch.position = u16(pick(ch.length));
       ch.step = some_step(pick);
     }},
    {"short loops of 3..40 bytes",
     [](Channel& ch, const Pick& pick) {
       ch.length = u16(40 + pick(200));
       ch.loop_length = u16(3 + pick(38));
       ch.loop_start = u16(pick(ch.length - ch.loop_length + 1));
       ch.position = u16(pick(ch.length));
       // At most 0x2ff, just under 3 bytes, so a single step cannot leap over a whole loop, not
       // even the shortest.
       ch.step = u16(pick(0x300));
     }},
    {"loop end past the sample's bytes, loop outside them",
     [](Channel& ch, const Pick& pick) {
       ch.length = u16(1 + pick(2000));
       // Up to twice the length: the loop may begin behind the last byte while storage holds only
       // length bytes, so a pass that followed the loop fields without a bound would read outside
       // it.
       ch.loop_start = u16(pick(2 * ch.length));
       ch.loop_length = u16(3 + pick(3000));
       ch.position = u16(pick(ch.length));
       ch.step = some_step(pick);
     }},
    {"position far beyond the end or the loop",
     [](Channel& ch, const Pick& pick) {
       ch.length = u16(1 + pick(4000));
       ch.loop_start = u16(pick(ch.length));
       ch.loop_length = pick(2) ? u16(pick(ch.length - ch.loop_start + 1)) : 0;
       ch.position = u16(pick(0x10000));
       ch.step = some_step(pick);
     }},
    {"samples under 32 bytes",
     [](Channel& ch, const Pick& pick) {
       ch.length = u16(1 + pick(31));
       ch.loop_start = u16(pick(ch.length));
       ch.loop_length = u16(pick(ch.length - ch.loop_start + 1));
       ch.position = u16(pick(ch.length + 4));
       ch.step = some_step(pick);
     }},
    {"long samples near 65535 bytes, step 0",
     [](Channel& ch, const Pick& pick) {
       // 65,472 to 65,535 bytes, so that position plus step can pass 16 bits: 65,535 and a step of
       // one byte make 65,536, which a 16-bit sum would turn into 0.
       ch.length = u16(0xffff - pick(64));
       ch.loop_start = u16(pick(ch.length));
       ch.loop_length = u16(ch.length - ch.loop_start);
       ch.position = u16(pick(0x10000));
       // With step 0 the position stands still, and no number of output bytes reaches the end; a
       // division by the step has no answer here.
       ch.step = pick(3) == 0 ? 0 : some_step(pick);
     }},
};

// The passes to compare, without the scalar one they are measured against. On a processor that
// runs only the scalar pass the list is empty, and the loops over it compare nothing.
std::vector<MixPass> vector_passes() {
  std::vector<MixPass> v;
  for (MixPass p : mix_passes())
    if (p != MixPass::kScalar) v.push_back(p);
  return v;
}

TEST(MixPass, ScalarIsTheLastAndEveryPassHasAName) {
  const auto passes = mix_passes();
  ASSERT_FALSE(passes.empty());
  EXPECT_EQ(passes.back(), MixPass::kScalar);
  EXPECT_EQ(std::string(mix_pass_name(MixPass::kScalar)), "scalar");
  if (std::getenv(platform::kVectorLevelVariable) == nullptr) {
    EXPECT_EQ(std::string(mix_pass_name(MixPass::kFastest)), mix_pass_name(passes.front()));
  }
}

// ctest runs this with ZEB4_VECTOR set (tests/vector_levels.cmake): the
// fastest pass is then the best at or below that level, every pass stays
// runnable by name.
TEST(MixPass, TheEnvironmentCapsTheFastestPass) {
  const char* wanted = std::getenv(platform::kVectorLevelVariable);
  if (wanted == nullptr) GTEST_SKIP() << "ZEB4_VECTOR is not set";
  const std::string fastest = mix_pass_name(MixPass::kFastest);
  if (std::string(wanted) == "scalar" || std::string(wanted) == "sse2")
    EXPECT_EQ(fastest, "scalar");  // no pass of its own below SSSE3
  else
    EXPECT_EQ(fastest, wanted);
  EXPECT_EQ(mix_passes().back(), MixPass::kScalar);
}

TEST(MixPass, EveryPassMixesRandomRecordsAsTheScalarPass) {
  Tables t;
  build_tables(t, kDefaultMixRate);
  for (MixPass pass : vector_passes()) {
    // Seeded anew for each pass, so they meet the same records and a failing trial number means
    // the same case for them all.
    std::mt19937 random(29);
    const Pick pick = [&](uint32_t below) { return below == 0 ? 0 : random() % below; };
    for (const RecordCase& c : kRecordCases) {
      for (int trial = 0; trial < 150; ++trial) {
        std::array<Channel, kChannelCount> scalar{};
        std::array<std::vector<uint8_t>, kChannelCount> storage;
        std::array<const uint8_t*, kChannelCount> samples{};
        for (size_t k = 0; k < kChannelCount; ++k) {
          Channel& ch = scalar[k];
          c.make(ch, pick);
          ch.fraction = static_cast<uint8_t>(pick(256));
          ch.volume = static_cast<uint8_t>(pick(8) == 0 ? pick(256) : pick(65));
          // No memory lies at this address in the test: the bytes to mix are handed over in
          // samples[k]. It only makes the record's pointer non-null.
          ch.sample_data = platform::FarPtr{0, 0x1000};
          storage[k].resize(ch.length);  // exactly the bytes: ASan sees any read past them
          for (auto& b : storage[k]) b = static_cast<uint8_t>(random());
          samples[k] = storage[k].data();
        }
        std::array<Channel, kChannelCount> vector = scalar;
        // The records are carried from block to block, so a position or fraction left wrong by one
        // block also spoils the next.
        for (int block = 0; block < 4; ++block) {
          const auto n = static_cast<uint16_t>(1 + pick(block == 0 ? 70 : kMaxBlock));
          // Different fill values: a byte that neither pass writes compares as 0x11 against 0x22
          // and fails.
          std::vector<uint8_t> expected(n, 0x11), actual(n, 0x22);
          mix_block(MixPass::kScalar, scalar, t, samples, expected.data(), n);
          mix_block(pass, vector, t, samples, actual.data(), n);
          ASSERT_EQ(actual, expected) << mix_pass_name(pass) << ", " << c.what << ", trial "
                                      << trial << ", block " << block;
          ASSERT_EQ(vector, scalar) << mix_pass_name(pass) << ", " << c.what << ", trial " << trial
                                    << ", block " << block;
        }
      }
    }
  }
}

// Blocks built to sit on the edges of the passes that mix all channels at
// once: each case sets four channels (a length of 0 leaves a channel without
// a sample) and mixes blocks of the given sizes one after another.
struct EdgeChannel {
  uint16_t length, loop_start, loop_length, position, step;
  uint8_t volume = 64, fraction = 0x9c;
};
struct EdgeCase {
  const char* what;
  std::array<EdgeChannel, kChannelCount> channels;
  std::vector<uint16_t> blocks;
};

// First case, first channel: from byte 50 at one byte per sample the loop end at 60 comes after 10
// samples, then again after every 3, several times in a group of 32. The case of the exact loop
// end works on sample 319, the last of 320: 181 + 319 = 500 = 100 + 400 touches the end, 180 +
// 255/256 + 319 stays just below it, and 362 + 319 * 2 = 1000 touches it at double step.
const EdgeCase kEdgeCases[] = {
    {"loops of 3 to 40 bytes wrapping inside every group",
     {{{60, 57, 3, 50, 0x100},
       {80, 40, 40, 70, 0x1c0},
       {50, 43, 7, 0, 0x0ff},
       {64, 0, 64, 60, 0x211}}},
     {320, 320, 33, 32}},
    {"one-shot samples ending inside a group",
     {{{300, 0, 0, 290, 0x100},
       {400, 0, 2, 380, 0x180},
       {1000, 0, 0, 990, 0x0a0},
       {100, 0, 0, 0, 0x212}}},
     {320, 320}},
    {"volume 0 and channels without a sample among playing ones",
     {{{4000, 0, 4000, 100, 0x0f0, 0},
       {0, 0, 0, 0, 0x100},
       {4000, 0, 4000, 3990, 0x101},
       {0, 0, 0, 0, 0}}},
     {320, 64, 320}},
    {"steps at the narrow and the wide limits, blocks not a multiple of 32",
     {{{5000, 0, 5000, 0, 0x100},
       {5000, 0, 5000, 1, 0x101},
       {5000, 0, 5000, 2, 0x211},
       {5000, 0, 5000, 3, 0x212}}},
     {882, 33, 63, 95, 31, 1}},
    {"loops ending before the sample's end, positions past the loop at the start",
     {{{900, 100, 300, 700, 0x100},
       {900, 100, 300, 399, 0x133},
       {900, 0, 16, 15, 0x055},
       {900, 800, 50, 899, 0x200}}},
     {320, 320, 320}},
    {"samples of fewer than 32 bytes",
     {{{1, 0, 0, 0, 0x010}, {31, 0, 31, 30, 0x100}, {8, 4, 4, 7, 0x1ff}, {31, 0, 0, 0, 0x080}}},
     {64, 320}},
    {"long blocks that reach a loop's end: more bytes than a copy holds",
     {{{65535, 0, 65535, 64000, 0x200},
       {8000, 4000, 4000, 7000, 0x1f0},
       {2000, 0, 0, 100, 0x100},
       {65535, 65000, 535, 64990, 0x0c0}}},
     {4096, 4096, 2000}},
    {"the block's last sample exactly at a loop's end before the sample's",
     {{{900, 100, 400, 181, 0x100, 64, 0},
       {900, 100, 400, 180, 0x100, 64, 0xff},
       {2000, 0, 1000, 362, 0x200, 64, 0},
       {0, 0, 0, 0, 0}}},
     {320}},
    {"step 0 at the sample's end",
     {{{100, 0, 0, 99, 0}, {100, 0, 100, 90, 0}, {40, 0, 40, 39, 0}, {100, 0, 100, 0, 0}}},
     {320}},
};

TEST(MixPass, EveryPassMixesTheEdgesOfABlockAsTheScalarPass) {
  Tables t;
  build_tables(t, kDefaultMixRate);
  std::mt19937 random(41);
  for (const EdgeCase& c : kEdgeCases) {
    std::array<Channel, kChannelCount> start{};
    std::array<std::vector<uint8_t>, kChannelCount> storage;
    std::array<const uint8_t*, kChannelCount> samples{};
    for (size_t k = 0; k < kChannelCount; ++k) {
      const EdgeChannel& e = c.channels[k];
      Channel& ch = start[k];
      ch.length = e.length;
      ch.loop_start = e.loop_start;
      ch.loop_length = e.loop_length;
      ch.position = e.position;
      ch.fraction = e.fraction;
      ch.step = e.step;
      ch.volume = e.volume;
      // Skips the pointers as well: sample_data keeps its default and samples[k] stays null, so
      // there is nothing to read for this channel.
      if (e.length == 0) continue;
      ch.sample_data = platform::FarPtr{0, 0x1000};
      storage[k].resize(e.length);  // exactly the bytes: ASan sees any read past them
      for (auto& b : storage[k]) b = static_cast<uint8_t>(random());
      samples[k] = storage[k].data();
    }
    for (MixPass pass : vector_passes()) {
      // Both copies start over from start for each pass, so no pass sees records another one has
      // moved on.
      std::array<Channel, kChannelCount> scalar = start, vector = start;
      for (size_t block = 0; block < c.blocks.size(); ++block) {
        const uint16_t n = c.blocks[block];
        std::vector<uint8_t> expected(n, 0x11), actual(n, 0x22);
        mix_block(MixPass::kScalar, scalar, t, samples, expected.data(), n);
        mix_block(pass, vector, t, samples, actual.data(), n);
        ASSERT_EQ(actual, expected) << mix_pass_name(pass) << ", " << c.what << ", block " << block;
        ASSERT_EQ(vector, scalar) << mix_pass_name(pass) << ", " << c.what << ", block " << block;
      }
    }
  }
}

// A whole song through fill output, notes, loops, effects and tempo changes.
TEST(MixPass, EveryPassPlaysASongAsTheScalarPass) {
  // Builds its own song with a generator seeded the same way, so two renders differ only through
  // the pass they use.
  const auto render = [](MixPass pass) {
    PlainSong song;
    std::vector<uint8_t> noise(3000);
    std::mt19937 random(5);
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    // Sample 1 loops over bytes 1000 to 2999, right up to its end, sample 2 plays once, and sample
    // 3 repeats only the last 4 of its 64 bytes.
    song.sample(1, noise, 50, 1000, 2000);
    song.sample(2, std::vector<uint8_t>(noise.begin(), noise.begin() + 900), 64, 0, 0);
    song.sample(3, std::vector<uint8_t>(noise.begin(), noise.begin() + 64), 33, 60, 4);
    constexpr uint16_t kNotes[] = {856, 428, 381, 214, 160, 113};
    for (int r = 0; r < 64; ++r) {
      song.cell({.row = r,
                 .channel = 0,
                 .period = kNotes[r % 6],
                 .sample = 1,
                 .effect = kArpeggio,
                 .parameter = uint8_t(r % 3 ? 0x37 : 0)});
      song.cell({.row = r,
                 .channel = 1,
                 .period = kNotes[(r + 2) % 6],
                 .sample = 2,
                 .effect = kVibrato,
                 .parameter = 0x46});
      // The offset effect counts in units of 256 bytes, so 0x02 asks for byte 512 of a sample of
      // only 64.
      if (r % 4 == 0)
        song.cell({.row = r,
                   .channel = 2,
                   .period = kNotes[(r / 4) % 6],
                   .sample = 3,
                   .effect = kSampleOffset,
                   .parameter = 0x02});
      // Rows 0, 16, 32 and 48 get 0x30, 0x40, 0x50 and 0x60; values from 0x20 up set the tempo
      // rather than the ticks per row.
      if (r % 16 == 0)
        song.cell({.row = r, .channel = 3, .effect = kSetSpeed, .parameter = uint8_t(0x30 + r)});
    }
    song.music.mixer.pass = pass;
    reset_mixer(song.music);
    // 1024 * 320 = 327,680 bytes, at 16,000 a second 20.48 s. The size is a multiple of 1024, so
    // the last request ends exactly at the buffer's end.
    std::vector<uint8_t> out(1024 * 320);  // 20.48 s
    for (size_t done = 0; done < out.size(); done += 1024)
      fill_output(song.music, song.memory, out.data() + done, 1024);
    return out;
  };
  const auto scalar = render(MixPass::kScalar);
  for (MixPass pass : vector_passes()) EXPECT_EQ(render(pass), scalar) << mix_pass_name(pass);
}

}  // namespace
}  // namespace zeb4::music::test
