/*
 * Writes samples through WavWriter into a scratch folder, then reads the finished file back as raw
 * bytes and checks the header fields at their fixed offsets, with the samples from byte 44 on. A
 * writer takes any number of write calls, each with its rate, and finish puts the file in place
 * under its name. The tests cover the plain case, a change of rate, an empty run, a run never
 * finished, the size limit and a path that cannot be created.
 */
#include "io/wav_writer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_files.h"

namespace zeb4::host {
namespace {

using io::WavWriter;

using testing::read_bytes;
using testing::ScratchDir;

// Puts the bytes together lowest first, as WAV stores its numbers, whatever the byte order of the
// host. The caller makes sure that four bytes follow, hence the ASSERT on the file size before the
// fields are read.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string tag(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

TEST(WavWriter, HeaderDescribesTheBytesWrittenUnchanged) {
  ScratchDir dir;
  // Longer than the writer's 64 KB buffer, so that bytes cross its edges.
  std::vector<uint8_t> stream(150'000);
  // Neighbouring bytes differ, so a byte lost or doubled at a buffer edge shifts the rest and
  // fails the comparison at the end.
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i * 7);
  {
    WavWriter wav(dir / "out.wav");
    wav.write(stream.data(), 1000, 16129);
    // Starting 1000 bytes in, this one call carries the stream over the buffer's edge in
    // mid-write.
    wav.write(stream.data() + 1000, stream.size() - 1000, 16129);
    wav.finish();
    EXPECT_EQ(wav.samples_written(), 150'000u);
  }
  auto b = read_bytes(dir / "out.wav");
  ASSERT_EQ(b.size(), 44u + 150'000u);
  EXPECT_EQ(tag(b, 0), "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes.
  EXPECT_EQ(le32(b, 4), 36u + 150'000u);
  EXPECT_EQ(tag(b, 8), "WAVE");
  EXPECT_EQ(tag(b, 12), "fmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(le16(b, 20), 1);       // PCM
  EXPECT_EQ(le16(b, 22), 1);       // mono
  EXPECT_EQ(le32(b, 24), 16129u);  // rate
  EXPECT_EQ(le32(b, 28), 16129u);  // bytes per second
  EXPECT_EQ(le16(b, 32), 1);       // block align
  EXPECT_EQ(le16(b, 34), 8);       // bits
  EXPECT_EQ(tag(b, 36), "data");
  EXPECT_EQ(le32(b, 40), 150'000u);
  EXPECT_TRUE(std::equal(stream.begin(), stream.end(), b.begin() + 44));
}

TEST(WavWriter, RateChangeKeepsTheFirstAndOddLengthIsPadded) {
  ScratchDir dir;
  const uint8_t a[] = {0x80, 0x81, 0x82};
  const uint8_t c[] = {0x10, 0x20};
  {
    WavWriter wav(dir / "out.wav");
    wav.write(a, 3, 22050);
    wav.write(c, 2, 11025);
    wav.write(a, 0, 8000);  // nothing written, nothing changed
    wav.finish();
  }
  auto b = read_bytes(dir / "out.wav");
  ASSERT_EQ(b.size(), 44u + 5u + 1u);  // a pad byte after an odd data chunk
  EXPECT_EQ(le32(b, 24), 22050u);
  EXPECT_EQ(le32(b, 40), 5u);
  EXPECT_EQ(le32(b, 4), 36u + 5u + 1u);  // the RIFF size counts the pad byte
  // The second block follows the first three samples directly, its bytes not resampled to the
  // first rate.
  EXPECT_EQ(b[44 + 3], 0x10);
  EXPECT_EQ(b[44 + 4], 0x20);
}

TEST(WavWriter, SilentRunGivesAnEmptyValidFile) {
  ScratchDir dir;
  WavWriter(dir / "out.wav").finish();
  auto b = read_bytes(dir / "out.wav");
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(le32(b, 40), 0u);
  EXPECT_EQ(le32(b, 24), 16129u) << "the DSP's rate at time constant C2h";

  WavWriter(dir / "fixed.wav", {}, 22050).finish();  // a rate given up front
  EXPECT_EQ(le32(read_bytes(dir / "fixed.wav"), 24), 22050u);
}

TEST(WavWriter, AnUnfinishedFileReplacesNothing) {
  ScratchDir dir;
  std::ofstream(dir / "out.wav") << "earlier";
  {
    WavWriter wav(dir / "out.wav");
    const std::vector<uint8_t> samples(10'000, 0x80);
    wav.write(samples.data(), samples.size(), 22050);
  }  // a run that failed: never finished
  // Destroying the writer without finish leaves the earlier file as it was.
  EXPECT_EQ(testing::read_text(dir / "out.wav"), "earlier");
  // One entry in the folder: the abandoned run leaves no partial file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WavWriter, AStreamStopsAtTheLimitWithAHeaderThatTellsTheTruth) {
  // 2^32 - 1 less the 36 header bytes the RIFF size counts and a pad byte.
  EXPECT_EQ(WavWriter::kLargestSamples, 4'294'967'258u);
  ScratchDir dir;
  // The last argument lowers the limit to 1001 samples, so that the test need not write 4 GB.
  WavWriter wav(dir / "out.wav", {}, 0, 1001);
  const std::vector<uint8_t> samples(600, 0x90);
  wav.write(samples.data(), samples.size(), 8000);
  EXPECT_FALSE(wav.full());
  // Only 401 of these 600 samples fit after the first 600; the write after it adds none, and
  // neither throws.
  wav.write(samples.data(), samples.size(), 8000);
  wav.write(samples.data(), samples.size(), 8000);
  EXPECT_TRUE(wav.full());
  EXPECT_EQ(wav.samples_written(), 1001u);
  wav.finish();
  const auto b = read_bytes(dir / "out.wav");
  // 1001 is odd, so a pad byte follows; it counts in the RIFF size but not in the data size.
  ASSERT_EQ(b.size(), 44u + 1001u + 1u);
  EXPECT_EQ(le32(b, 40), 1001u);
  EXPECT_EQ(le32(b, 4), 36u + 1001u + 1u);
}

TEST(WavWriter, UncreatableFileIsAFileError) {
  // The error comes from the constructor, before any sample is written.
  EXPECT_THROW(WavWriter("/nonexistent-dir/out.wav"), io::FileError);
}

}  // namespace
}  // namespace zeb4::host
