/*
 * Streams 8-bit mono samples into a WAV file whose length is unknown until the end. The
 * constructor opens the output and writes a provisional header, write() appends samples and counts
 * them, and finish() goes back to put the real rate and sizes in place before committing. A failed
 * write on the way is only noted in failed_; finish() turns it into an exception.
 */
#include "host/wav_writer.h"

#include <algorithm>
#include <array>
#include <limits>

#include "io/printable.h"
#include "platform/types.h"

namespace zeb4::host {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 8;
// RIFF sizes are 32-bit; a longer stream keeps the largest size that fits.
constexpr uint64_t kLargestData =
    std::numeric_limits<uint32_t>::max() - (WavWriter::kHeaderBytes - 8);

// Low byte first whatever the host's byte order, as RIFF requires: 0x1234 is stored as 34 12.
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v));
  put16(p + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path, const io::OutputRules& rules)
    : path_(path) {
  try {
    out_ = std::make_unique<io::OutputFile>(path, rules);
  } catch (const io::FileError& e) {
    throw platform::HostError(std::string("cannot create WAV file ") + e.what());
  }
  file_ = out_->stream();
  write_header();
}

WavWriter::~WavWriter() {
  try {
    finish();
  } catch (const platform::HostError&) {
    // Reported by an explicit finish(); a destructor must not throw.
  }
}

void WavWriter::write_header() {
  std::array<uint8_t, kHeaderBytes> h{};
  uint32_t rate = rate_hz_ ? rate_hz_ : kDefaultRateHz;
  // Clamped to 4,294,967,259, so that adding the 36 header bytes below gives at most 4,294,967,295
  // and cannot wrap.
  auto data = static_cast<uint32_t>(samples_ < kLargestData ? samples_ : kLargestData);
  std::copy_n("RIFF", 4, h.begin());
  put32(&h[4], data + (kHeaderBytes - 8));
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  put32(&h[16], 16);  // size of the fmt chunk
  put16(&h[20], kFormatPcm);
  put16(&h[22], kChannels);
  put32(&h[24], rate);
  put32(&h[28], rate * kChannels * kBitsPerSample / 8);  // bytes per second
  put16(&h[32], kChannels * kBitsPerSample / 8);         // block align
  put16(&h[34], kBitsPerSample);
  std::copy_n("data", 4, h.begin() + 36);
  put32(&h[40], data);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
}

void WavWriter::write(const uint8_t* samples, size_t count, uint32_t rate_hz) {
  if (!file_ || count == 0) return;
  // Zero means no rate yet. An empty call has already returned, so it cannot fix the rate.
  if (rate_hz_ == 0) rate_hz_ = rate_hz;
  if (std::fwrite(samples, 1, count, file_) != count) failed_ = true;
  samples_ += count;
}

void WavWriter::finish() {
  if (!file_) return;
  if (std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
  write_header();
  // WAV chunks are padded to an even length.
  if (samples_ % 2 != 0) {
    // Rewriting the header left the position at byte 44; without this seek the pad byte would
    // overwrite the first sample.
    std::fseek(file_, 0, SEEK_END);
    if (std::fputc(0, file_) == EOF) failed_ = true;
  }
  // Cleared before either throw below, so that the destructor, or a second finish(), returns at
  // once after a failure.
  file_ = nullptr;
  std::unique_ptr<io::OutputFile> out = std::move(out_);
  if (failed_) {
    throw platform::HostError("cannot write WAV file " + io::printable_name(path_.string()));
  }
  try {
    out->commit();
  } catch (const io::FileError& e) {
    throw platform::HostError(std::string("cannot write WAV file ") + e.what());
  }
}

}  // namespace zeb4::host
