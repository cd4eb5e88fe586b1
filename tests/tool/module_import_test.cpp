/*
 * Builds small modules in memory, passes them to import_module with a slot size and checks that
 * the result fills the slot exactly and still plays the same. Results are read back in two ways,
 * through read_module_header and through the raw big-endian fields, so that the importer is not
 * judged by the header reader alone. Most expected sizes follow from one sum: 1084 header bytes,
 * 1024 for each pattern, then the sample data in record order. Input that cannot be loaded must
 * end in an ImportError with the exact message.
 */
#include "zeb4-tool/importers/module_import.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace zeb4::tool {
namespace {

using test::make_module;
using test::TestSample;

// With one pattern, this slot leaves 25,064 - 1084 - 1024 = 22,956 bytes for samples.
constexpr uint32_t kSlot = 25'064;

// Sample records are 30 bytes each and start behind the 20-byte title. The length is at byte 22 of
// a record and counts 16-bit words, hence the doubling. k is 0-based, while messages number
// samples from 1.
uint32_t sample_length(const Bytes& module, int k) {
  return read_be16(module, 20 + 30 * static_cast<size_t>(k) + 22) * 2u;
}

// The data of sample k (0-based) of a 31-sample module.
ByteView sample_data(const Bytes& module, int k) {
  // Samples have no stored offsets; each starts where the one before it ends. A wrong length in an
  // earlier record therefore shifts everything read here.
  const ModuleHeader header = read_module_header(module);
  size_t at = kModuleHeaderBytes + static_cast<size_t>(header.pattern_count) * kPatternBytes;
  for (int i = 0; i < k; ++i) at += sample_length(module, i);
  return ByteView(module).subspan(at, sample_length(module, k));
}

// Also true when from is at or behind the end, so the tests check the lengths separately.
bool all(ByteView bytes, size_t from, uint8_t value) {
  for (size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

TEST(ModuleImport, PadsBehindTheLastSampleThatHasStorage) {
  // Sample 3 is below 16 bytes: the loader gives it no storage, so padding it
  // would make its bytes audible; the padding goes to sample 2, behind its loop.
  const Bytes source =
      make_module({{3000, 64, 0, 0, 0x21}, {1000, 30, 100, 500, 0x32}, {8, 64, 0, 0, 0x55}}, 3);
  const ModuleImport module = import_module(source, kSlot);
  ASSERT_EQ(module.bytes.size(), kSlot);
  EXPECT_EQ(read_module_header(module.bytes).size(), kSlot);
  // The source is 1084 + 3 * 1024 + 4008 = 8164 bytes, which leaves 16,900 of padding; sample 2
  // grows from 1000 to 17,900 bytes.
  EXPECT_EQ(module.padding_bytes, kSlot - source.size());
  EXPECT_FALSE(module.converted);
  EXPECT_EQ(sample_length(module.bytes, 0), 3000u);
  EXPECT_EQ(sample_length(module.bytes, 1), 1000u + module.padding_bytes);
  EXPECT_EQ(sample_length(module.bytes, 2), 8u);
  // Loop points, volume and everything before the samples are unchanged.
  EXPECT_TRUE(std::equal(source.begin() + 20 + 30 + 24, source.begin() + 20 + 60,
                         module.bytes.begin() + 20 + 30 + 24));
  // From 950 on come the song length, the restart byte, the orders, the signature and the three
  // patterns.
  EXPECT_TRUE(std::equal(source.begin() + 950, source.begin() + 1084 + 3 * 1024,
                         module.bytes.begin() + 950));
  const ByteView padded = sample_data(module.bytes, 1);
  EXPECT_TRUE(
      std::all_of(padded.begin(), padded.begin() + 1000, [](uint8_t b) { return b == 0x32; }));
  EXPECT_TRUE(all(padded, 1000, 0));
  // The padding goes in the middle of the sample data, so sample 3 has to move behind it with its
  // bytes intact.
  EXPECT_TRUE(all(sample_data(module.bytes, 2), 0, 0x55));
  EXPECT_NE(module.padding.find("appended to sample 2 (behind its loop end)"), std::string::npos)
      << module.padding;
}

TEST(ModuleImport, FullSamplesAndNoSamplesGetAnExtraSilentSample) {
  const ModuleImport full = import_module(make_module({{kMaxSampleBytes, 50}}, 1), 70'000);
  EXPECT_EQ(full.bytes.size(), 70'000u);
  EXPECT_EQ(sample_length(full.bytes, 0), kMaxSampleBytes);
  // A sample of the largest size cannot grow, so the last record, number 31, takes the rest. Its
  // data ends the file, and no other sample has to move.
  EXPECT_EQ(sample_length(full.bytes, 30), 70'000u - 1084 - 1024 - kMaxSampleBytes);
  EXPECT_EQ(full.bytes[20 + 30 * 30 + 25], 0);  // volume 0
  EXPECT_TRUE(all(sample_data(full.bytes, 30), 0, 0));

  // A sample grows to at most 65,280 bytes, so that no pitch can wrap the
  // mixer's 16-bit position past its end.
  const ModuleImport near_full = import_module(make_module({{65'000, 50}}, 1), 70'000);
  // The sample takes only 280 bytes of the padding; the remaining 67,892 - 65,280 = 2612 go to the
  // silent sample.
  EXPECT_EQ(sample_length(near_full.bytes, 0), 65'280u);
  EXPECT_EQ(sample_length(near_full.bytes, 30), 70'000u - 1084 - 1024 - 65'280);

  // 180,000 bytes of padding need three silent samples of at most 65,534 bytes.
  const ModuleImport empty = import_module(make_module({}, 1), 182'108);
  EXPECT_EQ(read_module_header(empty.bytes).size(), 182'108u);
  EXPECT_EQ(sample_length(empty.bytes, 30) + sample_length(empty.bytes, 29) +
                sample_length(empty.bytes, 28),
            180'000u);
}

TEST(ModuleImport, ExactSizeModuleIsUnchanged) {
  // The sample length is chosen so that header, pattern and data add up to the slot and nothing is
  // left to pad.
  Bytes source = make_module({{kSlot - 1084 - 1024, 64, 0, 2}}, 1);
  ASSERT_EQ(source.size(), kSlot);
  EXPECT_TRUE(import_module(source, kSlot).bytes == source);
  // Other four-channel signatures are written as "M.K.".
  std::copy_n("FLT4", 4, source.begin() + 1080);
  const Bytes flt4 = import_module(source, kSlot).bytes;
  EXPECT_EQ(std::string(flt4.begin() + 1080, flt4.begin() + 1084), "M.K.");
}

TEST(ModuleImport, ConvertsFifteenSamplesToTheMkLayout) {
  // The older layout has 15 sample records and no signature, so its header is 600 bytes.
  // Conversion adds 16 empty records and four signature bytes, 484 in all, which count towards the
  // slot as well.
  const Bytes source = make_module({{2000, 64, 0, 0, 0x21}, {1000, 30, 0, 0, 0x32}}, 2, true, 2);
  const ModuleImport module = import_module(source, kSlot);
  EXPECT_TRUE(module.converted);
  ASSERT_EQ(module.bytes.size(), kSlot);
  const ModuleHeader header = read_module_header(module.bytes);
  EXPECT_FALSE(header.fifteen_samples);
  EXPECT_EQ(header.song_length, 2);
  EXPECT_EQ(header.restart, 127);
  EXPECT_EQ(header.pattern_count, 2);
  EXPECT_EQ(header.orders[1], 1);
  EXPECT_EQ(header.samples[0].length, 2000u);
  EXPECT_EQ(header.samples[0].volume, 64);
  EXPECT_EQ(header.samples[15].length, 0u);  // records 16..31 are empty
  // The pattern data is copied as it is, only moved from 600 to 1084.
  EXPECT_TRUE(
      std::equal(source.begin() + 600, source.begin() + 600 + 2048, module.bytes.begin() + 1084));
  EXPECT_TRUE(all(sample_data(module.bytes, 0), 0, 0x21));
}

TEST(ModuleImport, LoopsPastTheSampleAreCutToItsEnd) {
  // The reader plays such a loop up to the sample's end; padding appended
  // behind the sample must not join the loop.
  const ModuleImport module = import_module(make_module({{1000, 64, 800, 400}}, 1), kSlot);
  // The loop would end at 800 + 400 = 1200, 200 bytes past the sample, so 200 of its 400 bytes
  // remain.
  const ModuleHeader header = read_module_header(module.bytes);
  EXPECT_EQ(header.samples[0].loop_start, 800u);
  EXPECT_EQ(header.samples[0].loop_length, 200u);
  EXPECT_NE(module.padding.find("loop cut to the end of sample 1"), std::string::npos)
      << module.padding;
  // This loop starts behind the sample's end, so nothing of it is left and its length becomes 0.
  const ModuleImport outside = import_module(make_module({{1000, 64, 1200, 400}}, 1), kSlot);
  EXPECT_EQ(read_module_header(outside.bytes).samples[0].loop_length, 0u);
}

TEST(ModuleImport, RefusesWhatTheLoaderCannotTake) {
  // Changes one byte of a valid module, so that each case breaks a single rule and its message
  // cannot come from another check.
  const auto with = [](size_t at, uint8_t value) {
    Bytes module = make_module({{1000, 64, 0, 0}}, 1);
    module[at] = value;
    return module;
  };
  Bytes truncated = make_module({{1000}}, 1);
  truncated.resize(truncated.size() - 1);
  Bytes cut_in_signature = make_module({{1000}}, 1);
  // At 1083 bytes, three of the four signature bytes are present. The file is long enough for the
  // 600-byte header, so it needs a message of its own.
  cut_in_signature.resize(1083);
  // Pattern numbers start at 0, so an order of 63 means 64 patterns. In the last case the length
  // 1000 is stored as 0x01F4 words; a high byte of 0x80 makes it 0x80F4, which is 33,012 words or
  // 66,024 bytes.
  const struct {
    Bytes module;
    const char* message;
  } kCases[] = {
      {Bytes(599, 0), "truncated: a module header is 600 bytes, the file has 599"},
      {truncated, "truncated: the header gives 3108 bytes, the file has 3107"},
      {cut_in_signature,
       "truncated: a module header is 1084 bytes, the file ends at 1083, inside its signature"},
      {make_module({{30000}}, 1),
       "the module is 32108 bytes, its slot holds 25064: 7044 bytes too many"},
      {with(952 + 100, 63), "the order table uses 64 patterns, the reader loads at most 63"},
      {with(950, 0), "song length 0 is outside 1..128"},
      {with(950, 129), "song length 129 is outside 1..128"},
      {with(20 + 25, 65), "sample 1 has volume 65, at most 64"},
      {with(20 + 22, 0x80), "sample 1 is 66024 bytes, the reader takes samples below 65,536 bytes"},
  };
  for (const auto& c : kCases) {
    try {
      import_module(c.module, kSlot);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const ImportError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace zeb4::tool
