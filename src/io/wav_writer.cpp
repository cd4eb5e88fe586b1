/*
 * Streams samples into an OutputFile behind a provisional header, then rewrites that header once
 * the sample count is known. A failed stdio call does not throw where it happens: note_failure()
 * latches it, later samples are ignored, and finish_writing() turns the latched error into a
 * FileError. finish() is finish_writing() plus the commit, and a null file_ marks the writer as
 * finished for both.
 */
#include "io/wav_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "io/printable.h"
#include "platform/little_endian.h"

namespace zeb4::io {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 8;
constexpr uint32_t kFormatChunkBytes = 16;
// What the RIFF size counts besides the data: "WAVE", the fmt chunk and the
// data chunk's own tag and size.
constexpr uint32_t kRiffOverheadBytes = WavWriter::kHeaderBytes - 8;

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path, const OutputRules& rules, uint32_t rate_hz,
                     uint64_t largest_samples)
    : path_(path),
      buffer_(std::make_unique<char[]>(kBufferBytes)),
      rate_hz_(rate_hz),
      largest_samples_(std::min(largest_samples, kLargestSamples)) {
  try {
    out_ = std::make_unique<OutputFile>(path, rules);
  } catch (const FileError& e) {
    throw FileError(std::string("cannot create WAV file ") + e.what());
  }
  file_ = out_->stream();
  // setvbuf() has to come before any other operation on the stream, so before the header goes out.
  if (std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes) != 0) note_failure();
  write_header();
}

// The output's own destructor removes the temporary of a file never finished.
WavWriter::~WavWriter() = default;

void WavWriter::note_failure() {
  // The first failure's errno is kept; later failures must not replace the reason that gets
  // reported.
  if (!failed_) error_ = errno;
  failed_ = true;
}

// Runs first with a data size of 0 and again at the end with the real one: 3 samples give a data
// size of 3 and a RIFF size of 36 + 3 + 1 = 40.
void WavWriter::write_header() {
  std::array<uint8_t, kHeaderBytes> h{};
  const uint32_t rate = rate_hz_ ? rate_hz_ : kDefaultRateHz;
  const auto data = static_cast<uint32_t>(samples_);
  std::copy_n("RIFF", 4, h.begin());
  // The RIFF size counts the pad byte behind an odd data chunk.
  platform::put_le32(&h[4], kRiffOverheadBytes + data + data % 2);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  platform::put_le32(&h[16], kFormatChunkBytes);
  platform::put_le16(&h[20], kFormatPcm);
  platform::put_le16(&h[22], kChannels);
  platform::put_le32(&h[24], rate);
  platform::put_le32(&h[28], rate * kChannels * kBitsPerSample / 8);  // bytes per second
  platform::put_le16(&h[32], kChannels * kBitsPerSample / 8);         // block align
  platform::put_le16(&h[34], kBitsPerSample);
  std::copy_n("data", 4, h.begin() + 36);
  platform::put_le32(&h[40], data);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) note_failure();
}

void WavWriter::write(const uint8_t* samples, size_t count, uint32_t rate_hz) {
  if (!file_ || count == 0 || failed_) return;
  if (rate_hz_ == 0) rate_hz_ = rate_hz;
  // samples_ never exceeds largest_samples_, so the subtraction cannot wrap; at the limit it gives
  // 0 and the block is dropped.
  count = static_cast<size_t>(std::min<uint64_t>(count, largest_samples_ - samples_));
  if (count == 0) return;
  if (std::fwrite(samples, 1, count, file_) != count) note_failure();
  samples_ += count;
}

void WavWriter::finish() {
  // After finish_writing() this returns without committing: the commit is then the caller's.
  if (!file_) return;
  OutputFile& out = finish_writing();
  try {
    out.commit();
  } catch (const FileError& e) {
    throw FileError(std::string("cannot write WAV file ") + e.what());
  }
}

OutputFile& WavWriter::finish_writing() {
  if (!file_)
    throw FileError("cannot write WAV file " + printable_name(path_.string()) +
                    ": finished before");
  // WAV chunks are padded to an even length.
  if (samples_ % 2 != 0 && std::fputc(0, file_) == EOF) note_failure();
  if (std::fflush(file_) != 0) note_failure();
  if (std::fseek(file_, 0, SEEK_SET) != 0) note_failure();
  write_header();
  // From here on write() and finish() return at once, and another finish_writing() throws.
  file_ = nullptr;
  if (failed_) {
    out_.reset();
    throw FileError("cannot write WAV file " + printable_name(path_.string()) + ": " +
                    (error_ != 0 ? std::strerror(error_) : "a write failed"));
  }
  try {
    out_->finish_writing();
  } catch (const FileError& e) {
    out_.reset();
    throw FileError(std::string("cannot write WAV file ") + e.what());
  }
  return *out_;
}

}  // namespace zeb4::io
