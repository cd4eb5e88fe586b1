// The sound card's stream on its way to the audio device: a lock-free FIFO
// from the machine's thread to the device callback, and a resampler that
// takes the stream's rate (about 16,129 Hz) to the device's. The resampler
// adjusts its ratio slowly from the FIFO's fill, so that the stream neither
// drifts away nor runs dry while the two clocks differ a little.
//
// The machine's thread only pushes; the audio callback owns the resampler.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb4::host {

// Single producer, single consumer.
class AudioFifo {
 public:
  explicit AudioFifo(size_t capacity);  // rounded up to a power of two
  // Returns how many samples fitted; the rest is dropped.
  size_t push(const uint8_t* samples, size_t count);
  size_t pop(uint8_t* out, size_t count);
  size_t discard(size_t count);
  size_t size() const;
  size_t capacity() const { return buffer_.size(); }

 private:
  std::vector<uint8_t> buffer_;
  size_t mask_ = 0;
  std::atomic<size_t> read_{0};
  std::atomic<size_t> write_{0};
};

struct ResamplerStats {
  uint64_t underruns = 0;  // times the FIFO ran dry while playing
  uint64_t dropped = 0;    // samples dropped to bring a long FIFO back
  double ratio_correction = 1.0;
  size_t fill = 0;
  double mean_fill = 0;  // smoothed FIFO level (input samples) before each callback
};

class StreamResampler {
 public:
  // `target_fill` is the FIFO level (input samples) the ratio steers to.
  StreamResampler(AudioFifo& fifo, uint32_t input_rate_hz, uint32_t output_rate_hz,
                  size_t target_fill);

  void set_input_rate(uint32_t hz) { input_rate_hz_.store(hz, std::memory_order_relaxed); }
  // Fills `frames` mono samples for the device (signed 16-bit).
  void fill_output(int16_t* out, size_t frames);
  ResamplerStats stats() const;

  // Bounds of the ratio correction. Real devices keep within 0.1 % of their
  // rate, where the change is far below what an ear notices; the bound is
  // wider so that a device with a poor clock (SDL's timer-driven dummy
  // driver runs about 1.6 % fast) still plays without running dry.
  static constexpr double kLargestCorrection = 0.02;

 private:
  bool next_input(int16_t& sample);
  void steer();

  AudioFifo& fifo_;
  std::atomic<uint32_t> input_rate_hz_;
  uint32_t output_rate_hz_ = 0;
  size_t target_fill_ = 0;
  bool priming_ = true;  // waiting for the FIFO to reach its target
  void glide_to_silence(int16_t* out, size_t frames);

  double position_ = 0;  // between previous_ and current_, 0..1
  int16_t previous_ = 0;
  int16_t current_ = 0;
  double smoothed_error_ = 0;
  double drift_ = 0;
  double correction_ = 1.0;
  uint8_t chunk_[256] = {};
  size_t chunk_used_ = 0;
  size_t chunk_size_ = 0;
  std::atomic<uint64_t> underruns_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<double> reported_correction_{1.0};
  std::atomic<double> reported_mean_fill_{0.0};
};

}  // namespace zeb4::host
