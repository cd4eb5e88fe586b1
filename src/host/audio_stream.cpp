#include "host/audio_stream.h"

#include <algorithm>
#include <bit>

namespace zeb4::host {
namespace {

constexpr int kSilence = 0x80;
constexpr int kGlideDivisor = 64;  // the held level falls by 1/64 per output sample
// 8-bit unsigned to 16-bit signed.
constexpr int16_t widen(uint8_t s) {
  return static_cast<int16_t>((int{s} - kSilence) << 8);
}

// Steering: the relative fill error is smoothed over about a second and
// steers the ratio by a proportional term and a slowly built drift term (the
// two clocks' lasting difference). A FIFO this many times its target is cut
// back.
constexpr double kSmoothing =
    0.05;  // per device callback  // per device callback  // per device callback  // per device
           // callback  // per device callback         // per device callback
constexpr double kProportionalGain =
    0.03;  // correction per unit of error  // correction per unit of error  // correction per unit
           // of error  // correction per unit of error  // correction per unit of error  //
           // correction per unit of error
constexpr double kDriftGain =
    0.0005;  // drift change per callback and unit  // drift change per callback and unit  // drift
             // change per callback and unit  // drift change per callback and unit  // drift change
             // per callback and unit       // drift change per callback and unit
constexpr size_t kOverfullFactor = 4;

}  // namespace

AudioFifo::AudioFifo(size_t capacity) : buffer_(std::bit_ceil(std::max<size_t>(capacity, 2))) {
  mask_ = buffer_.size() - 1;
}

size_t AudioFifo::push(const uint8_t* samples, size_t count) {
  size_t w = write_.load(std::memory_order_relaxed);
  size_t r = read_.load(std::memory_order_acquire);
  size_t n = std::min(count, buffer_.size() - (w - r));
  for (size_t i = 0; i < n; ++i) buffer_[(w + i) & mask_] = samples[i];
  write_.store(w + n, std::memory_order_release);
  return n;
}

size_t AudioFifo::pop(uint8_t* out, size_t count) {
  size_t r = read_.load(std::memory_order_relaxed);
  size_t w = write_.load(std::memory_order_acquire);
  size_t n = std::min(count, w - r);
  for (size_t i = 0; i < n; ++i) out[i] = buffer_[(r + i) & mask_];
  read_.store(r + n, std::memory_order_release);
  return n;
}

size_t AudioFifo::discard(size_t count) {
  size_t r = read_.load(std::memory_order_relaxed);
  size_t w = write_.load(std::memory_order_acquire);
  size_t n = std::min(count, w - r);
  read_.store(r + n, std::memory_order_release);
  return n;
}

size_t AudioFifo::size() const {
  return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

StreamResampler::StreamResampler(AudioFifo& fifo, uint32_t input_rate_hz, uint32_t output_rate_hz,
                                 size_t target_fill)
    : fifo_(fifo),
      input_rate_hz_(input_rate_hz),
      output_rate_hz_(output_rate_hz),
      target_fill_(std::max<size_t>(target_fill, 1)) {}

bool StreamResampler::next_input(int16_t& sample) {
  if (chunk_used_ == chunk_size_) {
    chunk_size_ = fifo_.pop(chunk_, sizeof chunk_);
    chunk_used_ = 0;
    if (chunk_size_ == 0) return false;
  }
  sample = widen(chunk_[chunk_used_++]);
  return true;
}

void StreamResampler::steer() {
  size_t fill = fifo_.size() + (chunk_size_ - chunk_used_);
  if (fill > kOverfullFactor * target_fill_) {
    // Far behind (the machine caught up after a stall): drop back to the
    // target rather than carry the latency on.
    size_t cut = fifo_.discard(fill - target_fill_);
    dropped_.fetch_add(cut, std::memory_order_relaxed);
    fill -= cut;
  }
  double error = (double(fill) - double(target_fill_)) / double(target_fill_);
  smoothed_error_ += kSmoothing * (error - smoothed_error_);
  drift_ =
      std::clamp(drift_ + kDriftGain * smoothed_error_, -kLargestCorrection, kLargestCorrection);
  correction_ = 1.0 + std::clamp(kProportionalGain * smoothed_error_ + drift_, -kLargestCorrection,
                                 kLargestCorrection);
  reported_correction_.store(correction_, std::memory_order_relaxed);
  reported_mean_fill_.store(double(target_fill_) * (1.0 + smoothed_error_),
                            std::memory_order_relaxed);
}

void StreamResampler::glide_to_silence(int16_t* out, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    // About 1.3 ms to fall by 1/e at 48 kHz; the last steps go one by one.
    const int step = previous_ / kGlideDivisor;
    previous_ =
        static_cast<int16_t>(previous_ - (step != 0 ? step : (previous_ > 0) - (previous_ < 0)));
    out[i] = previous_;
  }
  current_ = previous_;
}

void StreamResampler::fill_output(int16_t* out, size_t frames) {
  if (priming_) {
    if (fifo_.size() < target_fill_) {
      glide_to_silence(out, frames);
      return;
    }
    priming_ = false;
  }
  steer();
  double step = double(input_rate_hz_.load(std::memory_order_relaxed)) / double(output_rate_hz_) *
                correction_;
  for (size_t i = 0; i < frames; ++i) {
    while (position_ >= 1.0) {
      previous_ = current_;
      if (!next_input(current_)) {
        // Ran dry (the card stopped, or a stall): glide from the last level
        // to silence, so neither the stop nor the next start clicks, and
        // wait for the target level again before going on.
        underruns_.fetch_add(1, std::memory_order_relaxed);
        priming_ = true;
        position_ = 1.0;
        glide_to_silence(out + i, frames - i);
        return;
      }
      position_ -= 1.0;
    }
    double mixed = previous_ + (current_ - previous_) * position_;
    out[i] = static_cast<int16_t>(mixed);
    position_ += step;
  }
}

ResamplerStats StreamResampler::stats() const {
  ResamplerStats s;
  s.underruns = underruns_.load(std::memory_order_relaxed);
  s.dropped = dropped_.load(std::memory_order_relaxed);
  s.ratio_correction = reported_correction_.load(std::memory_order_relaxed);
  s.fill = fifo_.size();
  s.mean_fill = reported_mean_fill_.load(std::memory_order_relaxed);
  return s;
}

}  // namespace zeb4::host
