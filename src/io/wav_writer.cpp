#include "io/wav_writer.h"

#include <algorithm>
#include <array>
#include <limits>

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
// RIFF sizes are 32-bit; a longer stream keeps the largest even size that
// fits with its overhead.
constexpr uint64_t kLargestData = std::numeric_limits<uint32_t>::max() - kRiffOverheadBytes - 1;

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path, const OutputRules& rules, uint32_t rate_hz)
    : path_(path), buffer_(std::make_unique<char[]>(kBufferBytes)), rate_hz_(rate_hz) {
  try {
    out_ = std::make_unique<OutputFile>(path, rules);
  } catch (const FileError& e) {
    throw FileError(std::string("cannot create WAV file ") + e.what());
  }
  file_ = out_->stream();
  if (std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes) != 0) failed_ = true;
  write_header();
}

WavWriter::~WavWriter() {
  try {
    finish();
  } catch (const FileError&) {
    // Reported by an explicit finish(); a destructor must not throw.
  }
}

void WavWriter::write_header() {
  std::array<uint8_t, kHeaderBytes> h{};
  const uint32_t rate = rate_hz_ ? rate_hz_ : kDefaultRateHz;
  const auto data = static_cast<uint32_t>(std::min(samples_, kLargestData));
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
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
}

void WavWriter::write(const uint8_t* samples, size_t count, uint32_t rate_hz) {
  if (!file_ || count == 0) return;
  if (rate_hz_ == 0) rate_hz_ = rate_hz;
  if (std::fwrite(samples, 1, count, file_) != count) failed_ = true;
  samples_ += count;
}

void WavWriter::finish() {
  if (!file_) return;
  // WAV chunks are padded to an even length.
  if (samples_ % 2 != 0 && std::fputc(0, file_) == EOF) failed_ = true;
  if (std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
  write_header();
  file_ = nullptr;
  std::unique_ptr<OutputFile> out = std::move(out_);
  if (failed_) throw FileError("cannot write WAV file " + printable_name(path_.string()));
  try {
    out->commit();
  } catch (const FileError& e) {
    throw FileError(std::string("cannot write WAV file ") + e.what());
  }
}

}  // namespace zeb4::io
