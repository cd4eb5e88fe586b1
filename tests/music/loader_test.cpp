// The module loader on the emulated PC: files in the DOS directory, storage
// in DOS memory blocks.
#include "music/loader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "music/mod_file.h"
#include "music/music.h"

namespace zeb4::music::test {
namespace {

// Byte i is seed + 7 * i, cut to 8 bits: a seed of 250 gives 250, 1, 8. As 7 is odd, a run repeats
// only after 256 bytes, so data read from a slightly wrong file position does not compare equal.
std::vector<uint8_t> bytes_of(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

// The order of the members matters: the machine's initializer writes the song into dir and takes
// its path, so dir has to be constructed first, and it outlives pc on destruction.
struct Loaded {
  TempDir dir;
  platform::Machine pc;
  Music music;
  uint16_t free_before = 0;
  bool loaded = false;

  explicit Loaded(const std::vector<uint8_t>& file, uint32_t offset = 0,
                  platform::MachineConfig config = platform::MachineConfig{})
      : pc([&] {
          dir.write("SONG.MOD", file);
          config.dos_directory = dir.path();
          return config;
        }()) {
    shrink_program(pc);
    free_before = pc.dos_largest_free();
    loaded = load_module(pc, music, "SONG.MOD", offset);
  }
  const ModuleState& module() const { return music.module; }
  std::vector<uint8_t> memory(platform::FarPtr p, size_t n) {
    const uint8_t* at = pc.ptr(p);
    return {at, at + n};
  }
  // number counts from 1, the module's arrays from 0. Ask only for samples that have storage: a
  // skipped short sample keeps its length while its pointer is null.
  std::vector<uint8_t> sample(int number) {
    const auto k = size_t(number - 1);
    return memory(module().sample_data[k], module().sample_length[k]);
  }
};

// Order 0, 1, 0 makes 1 the highest pattern, so two patterns are stored. The second cell is the
// very last one of pattern 1, and its parameter 0x01 ends the pattern data.
ModFile two_pattern_song(const std::string& signature) {
  ModFile mod;
  mod.signature = signature;
  mod.song_length = 3;
  mod.restart = 0;
  mod.order[0] = 0;
  mod.order[1] = 1;
  mod.order[2] = 0;
  mod.cell(0, 0, 0, 428, 1, 0xc, 0x20);
  mod.cell(1, 63, 3, 214, 3, 0xa, 0x01);
  mod.samples = {{bytes_of(100, 1), 40, 20, 60}, {{}, 10}, {bytes_of(40, 9), 64, 0, 2}};
  return mod;
}

TEST(Loader, ThirtyOneSampleLayoutWithEitherSignature) {
  for (const char* signature : {"M.K.", "FLT4"}) {
    const ModFile mod = two_pattern_song(signature);
    Loaded l(mod.bytes());
    ASSERT_TRUE(l.loaded) << signature;
    const ModuleState& m = l.module();
    EXPECT_EQ(m.song_length, 3);
    EXPECT_EQ(m.restart_position, 0);
    EXPECT_EQ(m.order_table, mod.order);
    EXPECT_EQ(m.pattern_count, 2);
    EXPECT_EQ(l.memory(m.pattern_block, 1024),
              std::vector<uint8_t>(mod.patterns[0].begin(), mod.patterns[0].end()));
    EXPECT_EQ(l.memory(m.pattern_block, 2048).back(), mod.patterns[1].back());
    EXPECT_EQ(m.sample_length[0], 100);
    EXPECT_EQ(m.loop_start[0], 20);
    EXPECT_EQ(m.loop_length[0], 60);
    EXPECT_EQ(m.sample_volume[0], 40);
    EXPECT_EQ(l.sample(1), mod.samples[0].bytes);
    EXPECT_TRUE(m.sample_data[1].is_null());  // length 0: no storage
    EXPECT_EQ(m.sample_volume[1], 10);
    EXPECT_EQ(l.sample(3), mod.samples[2].bytes);
    EXPECT_EQ(m.sample_data[0].off, 0);
    for (int k = 3; k < kSampleCount; ++k) EXPECT_TRUE(m.sample_data[size_t(k)].is_null());
  }
}

TEST(Loader, FifteenSampleLayout) {
  ModFile mod = two_pattern_song("");
  ASSERT_TRUE(mod.fifteen());
  mod.samples.resize(15, ModSample{bytes_of(16, 3)});
  // The last sample gets bytes and a volume of its own: it is found in the right place only if the
  // lengths of the 14 before it were added up correctly.
  mod.samples[14] = {bytes_of(64, 77), 33};
  // 31-sample fields of the same bytes would read other values here.
  Loaded l(mod.bytes());
  ASSERT_TRUE(l.loaded);
  const ModuleState& m = l.module();
  EXPECT_EQ(m.song_length, 3);
  EXPECT_EQ(m.order_table, mod.order);
  EXPECT_EQ(m.pattern_count, 2);
  EXPECT_EQ(l.memory(m.pattern_block, 4),
            std::vector<uint8_t>(mod.patterns[0].begin(), mod.patterns[0].begin() + 4));
  EXPECT_EQ(l.sample(1), mod.samples[0].bytes);
  EXPECT_EQ(l.sample(15), mod.samples[14].bytes);
  EXPECT_EQ(m.sample_volume[14], 33);
  for (size_t k = 15; k < kSampleCount; ++k) {
    EXPECT_EQ(m.sample_length[k], 0);
    EXPECT_TRUE(m.sample_data[k].is_null());
  }
}

TEST(Loader, ShortSampleIsSkippedNotStored) {
  ModFile mod;
  for (int k = 0; k < 7; ++k)
    mod.samples.push_back({bytes_of(32, static_cast<uint8_t>(k * 40)), 50});
  mod.samples[4] = {{0x55, 0x66}, 50, 0, 0};  // sample 5: two bytes
  Loaded l(mod.bytes());
  ASSERT_TRUE(l.loaded);
  EXPECT_TRUE(l.module().sample_data[4].is_null());
  EXPECT_EQ(l.module().sample_length[4], 2);
  EXPECT_EQ(l.module().sample_volume[4], 50);
  // Samples 6 and 7 lie behind the two skipped bytes: a loader that did not step over them would
  // start sample 6 with 0x55.
  for (int n : {4, 6, 7}) EXPECT_EQ(l.sample(n), mod.samples[size_t(n - 1)].bytes) << n;
}

TEST(Loader, PatternCountFromTheWholeOrderTable) {
  ModFile mod;
  mod.song_length = 1;
  mod.order[100] = 2;  // behind the song length, still counted
  mod.cell(2, 63, 3, 0xabc, 0x1f, 0xe, 0x77);
  mod.samples = {{bytes_of(32, 5)}};
  Loaded l(mod.bytes());
  ASSERT_TRUE(l.loaded);
  EXPECT_EQ(l.module().pattern_count, 3);
  EXPECT_EQ(l.memory(l.module().pattern_block, 3072).back(), 0x77);
  // Sample data follows the patterns in the file, so a count that missed pattern 2 would read
  // pattern bytes here.
  EXPECT_EQ(l.sample(1), mod.samples[0].bytes);
}

TEST(Loader, RestartPositionAndBoundedSongLength) {
  // A restart byte below the song length is kept (5/4 gives 4); one at or above it becomes 127
  // (5/5, 5/9). A length over 128 is cut to 128, so 200/130 gives 128 and 127, while 200/100 keeps
  // its restart of 100.
  const struct {
    uint8_t song_length, restart_byte, song_length_kept, restart;
  } kCases[] = {{5, 127, 5, 127}, {5, 5, 5, 127},       {5, 9, 5, 127},      {33, 0, 33, 0},
                {5, 4, 5, 4},     {200, 130, 128, 127}, {200, 100, 128, 100}};
  for (const auto& c : kCases) {
    ModFile mod;
    mod.song_length = c.song_length;
    mod.restart = c.restart_byte;
    Loaded l(mod.bytes());
    ASSERT_TRUE(l.loaded);
    EXPECT_EQ(l.module().song_length, c.song_length_kept) << int{c.song_length};
    EXPECT_EQ(l.module().restart_position, c.restart)
        << int{c.song_length} << "/" << int{c.restart_byte};
  }
}

TEST(Loader, VolumeAboveSixtyFourIsStoredUnchanged) {
  ModFile mod;
  mod.samples = {{bytes_of(32, 5), 200}};
  Loaded l(mod.bytes());
  EXPECT_EQ(l.module().sample_volume[0], 200);
}

TEST(Loader, ModuleInsideAContainer) {
  for (const char* signature : {"M.K.", ""}) {
    ModFile mod = two_pattern_song(signature);
    std::vector<uint8_t> file(5000, 0xee);
    const auto bytes = mod.bytes();
    file.insert(file.end(), bytes.begin(), bytes.end());
    file.resize(file.size() + 3000, 0xdd);
    Loaded l(file, 5000);
    ASSERT_TRUE(l.loaded) << signature;
    // Sample 3 is the last data of the module, behind header, patterns and sample 1, so a position
    // not counted from the offset would spoil it.
    EXPECT_EQ(l.sample(3), mod.samples[2].bytes);
  }
}

// Modules that cannot be held as they are, and files cut short: refused,
// with whatever storage was taken held until free module.
TEST(Loader, RefusedModulesAndFreeModule) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  {
    ModFile mod;
    mod.order[0] = 63;  // 64 patterns: more than one read of 65,535 bytes holds
    cases.push_back({"64 patterns", mod.bytes()});
  }
  {
    ModFile mod;
    // The last value is the length field in words: 0x8000 * 2 = 65,536, one more than a 16-bit
    // length can hold.
    mod.samples = {{bytes_of(32, 1)}, {bytes_of(16, 2), 64, 0, 0, 0x8000}};  // 65,536 bytes
    cases.push_back({"sample of 65,536 bytes", mod.bytes()});
  }
  {
    ModFile mod;
    mod.samples = {{bytes_of(32, 1)}, {bytes_of(64, 2)}};
    auto b = mod.bytes();
    // Sample 2 keeps 54 of its 64 bytes, so the load fails at a point where the pattern block and
    // sample 1 already have storage.
    b.resize(b.size() - 10);
    cases.push_back({"last sample cut short", b});
  }
  {
    ModFile mod;
    auto b = mod.bytes();
    b.resize(1500);
    cases.push_back({"patterns cut short", b});
  }
  cases.push_back({"header cut short", std::vector<uint8_t>(700, 0)});
  for (auto& c : cases) {
    Loaded l(c.file);
    EXPECT_FALSE(l.loaded) << c.what;
    // Called after a refused load too: it must cope with a partly filled state, release what was
    // taken and leave the state as newly made.
    free_module(l.pc, l.music);
    EXPECT_EQ(l.module(), ModuleState{}) << c.what;
    EXPECT_EQ(l.pc.dos_largest_free(), l.free_before) << c.what;
  }
}

TEST(Loader, UnopenableFile) {
  TempDir dir;
  platform::Machine pc(config_in(dir));
  shrink_program(pc);
  Music music;
  const uint16_t free_before = pc.dos_largest_free();
  for (const char* name : {"MISSING.MOD", "../SONG.MOD"}) {
    EXPECT_FALSE(load_module(pc, music, name, 0)) << name;
    // free_module is not called here: a file that does not open must leave no storage and no state
    // behind.
    EXPECT_EQ(music.module, ModuleState{}) << name;
    EXPECT_EQ(pc.dos_largest_free(), free_before) << name;
  }
}

TEST(Loader, StorageRunsOutAtTheTenthSample) {
  ModFile mod;
  for (int k = 0; k < 12; ++k) mod.samples.push_back({bytes_of(1000, static_cast<uint8_t>(k))});
  mod.samples[3] = {bytes_of(8, 1)};  // no storage, and none to release
  TempDir dir;
  dir.write("SONG.MOD", mod.bytes());
  platform::Machine pc(config_in(dir));
  shrink_program(pc);
  // What one block costs beyond its paragraphs.
  const uint16_t free0 = pc.dos_largest_free();
  const auto probe = pc.dos_allocate(1);
  ASSERT_TRUE(probe);
  const uint16_t overhead = static_cast<uint16_t>(free0 - pc.dos_largest_free() - 1);
  pc.dos_release(*probe);
  // Room for the pattern block and samples 1..9 (eight of them stored), not the tenth.
  constexpr uint16_t kSampleParagraphs = 1000 / 16 + 1;
  // A stored sample takes 62 + 1 = 63 paragraphs and the pattern block 1024 / 16 = 64. With an
  // overhead of 1, room is 65 + 8 * 64 + 62 = 639: the pattern block leaves 574, eight samples
  // leave 62, and the tenth, needing 63, fails.
  const int room = (64 + overhead) + 8 * (kSampleParagraphs + overhead) + kSampleParagraphs - 1;
  const auto filler = pc.dos_allocate(static_cast<uint16_t>(free0 - room - overhead));
  ASSERT_TRUE(filler);
  ASSERT_EQ(pc.dos_largest_free(), room);
  const uint16_t free_before = pc.dos_largest_free();
  // DOS hands out the lowest free handle, so the number seen here comes back after the load only
  // if the loader closed its file.
  const auto handle_before = pc.dos_open("SONG.MOD", 0);
  ASSERT_TRUE(handle_before);
  pc.dos_close(*handle_before);

  Music music;
  EXPECT_FALSE(load_module(pc, music, "SONG.MOD", 0));
  // Index 3 is too short for storage, index 9 is the one that failed, 10 and 11 were not reached.
  for (size_t k = 0; k < 12; ++k)
    EXPECT_EQ(music.module.sample_data[k].is_null(), k == 3 || k >= 9) << k;
  EXPECT_FALSE(music.module.pattern_block.is_null());
  // The file was closed: the same handle is free again.
  const auto handle_after = pc.dos_open("SONG.MOD", 0);
  EXPECT_EQ(handle_after, handle_before);
  pc.dos_close(*handle_after);

  free_module(pc, music);
  EXPECT_EQ(pc.dos_largest_free(), free_before);
  EXPECT_EQ(music.module, ModuleState{});
  // Nothing more was released than the loader took: the filler is still held.
  EXPECT_TRUE(pc.dos_release(*filler));
}

}  // namespace
}  // namespace zeb4::music::test
