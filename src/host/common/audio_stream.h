// The sound card's stream on its way to the audio device: a lock-free FIFO
// from the machine's thread to the device callback, and a resampler that
// takes the stream's rate (about 16,129 Hz) to the device's. The resampler
// adjusts its ratio slowly from the FIFO's fill, so that the stream neither
// drifts away nor runs dry while the two clocks differ a little.
//
// Samples are faded as they leave the FIFO, so that the listener hears no
// click where the stream itself jumps: the last few milliseconds before the
// stream ends (the card stopped) or runs dry fall to silence, and the stream
// comes back from silence over a few milliseconds. Between fades every
// sample is the stream's own; nothing is dropped or reordered for a fade.
//
// The machine's thread only pushes; the audio callback owns the resampler.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb4::host {

// Single producer, single consumer. Positions count every sample ever
// pushed, so a stream end is the position where it happened.
class AudioFifo {
 public:
  explicit AudioFifo(size_t capacity);  // rounded up to a power of two
  // Returns how many samples fitted; the rest is dropped.
  size_t push(const uint8_t* samples, size_t count);
  // Producer: the stream ends here; what is pushed next is a new stream.
  void end_stream();

  // Consumer. pop and discard never cross a stream end; ahead() counts the
  // samples before the next one (all of them when none is queued).
  size_t pop(uint8_t* out, size_t count);
  size_t discard(size_t count);
  size_t ahead() const;
  // True, once per end, when the read position has reached a stream end.
  bool pass_stream_end();

  size_t size() const;
  size_t capacity() const { return buffer_.size(); }
  // The largest push of the last few seconds: how much the producer adds
  // at a time, which the consumer must hold on top of its target.
  size_t recent_largest_push() const {
    return recent_largest_push_.load(std::memory_order_relaxed);
  }

 private:
  size_t end_position() const;  // the next stream end, or SIZE_MAX

  std::vector<uint8_t> buffer_;
  size_t mask_ = 0;
  std::atomic<size_t> read_{0};
  std::atomic<size_t> write_{0};
  // Stream ends not yet passed; a song change queues one, so a few suffice.
  static constexpr size_t kEndSlots = 16;
  std::array<std::atomic<size_t>, kEndSlots> ends_{};
  std::atomic<size_t> ends_read_{0};
  std::atomic<size_t> ends_write_{0};
  size_t window_pushed_ = 0;  // producer: samples pushed in this window
  size_t window_largest_ = 0, last_window_largest_ = 0;
  std::atomic<size_t> recent_largest_push_{0};
};

// What the audio device still holds when it asks for more, estimated from
// the times of its requests: a device asks when it has room for a buffer, so
// a request that comes later than what it held lasted means that it ran dry
// and played silence in between. SDL tells neither; this is how such a
// dropout is counted at all, and how the stream after it is faded in.
class DeviceReserve {
 public:
  // `capacity_frames`: what the device holds at most, its latency;
  // `tolerance_frames`: lateness below this is the clock's jitter.
  DeviceReserve(double rate_hz, size_t capacity_frames, size_t tolerance_frames);
  // A request for `frames` at `seconds` on a steady clock. Returns the
  // frames of silence that the device played since the last request.
  uint64_t on_request(double seconds, size_t frames);
  // What the device held at the requests, on average (frames).
  double mean_held() const { return requests_ > 0 ? held_sum_ / double(requests_) : 0; }

 private:
  double rate_hz_ = 0;
  double capacity_ = 0;
  double tolerance_ = 0;
  double held_ = -1;  // after the last request's buffer; negative before the first
  bool playing_ = false;
  double last_seconds_ = 0;
  double held_sum_ = 0;
  uint64_t requests_ = 0;
};

struct ResamplerStats {
  uint64_t dropouts = 0;          // times the stream ran dry and came back without having ended
  double dropout_ms = 0;          // the silence those dropouts cost, in total
  uint64_t dropped = 0;           // samples cut from a backlog after a stall
  uint64_t skipped = 0;           // silent samples left out to shorten a backlog
  double ratio_correction = 1.0;  // now
  double mean_ratio = 1.0;        // over all the time the stream played
  size_t fill = 0;
  double mean_fill = 0;    // smoothed FIFO level (input samples) before each callback
  size_t callback_in = 0;  // input samples one device callback takes
  size_t target_fill = 0;
};

class StreamResampler {
 public:
  // `target_fill` is the FIFO level (input samples) the ratio steers to, on
  // top of what one device callback takes and one push brings.
  StreamResampler(AudioFifo& fifo, uint32_t input_rate_hz, uint32_t output_rate_hz,
                  size_t target_fill);

  void set_input_rate(uint32_t hz) { input_rate_hz_.store(hz, std::memory_order_relaxed); }
  // Output level, 0 to 1 (mute is 0); reached over a few milliseconds.
  void set_level(double level) { level_target_.store(level, std::memory_order_relaxed); }
  // Fills `frames` mono samples for the device (signed 16-bit).
  void fill_output(int16_t* out, size_t frames);
  ResamplerStats stats() const;
  // The device played silence before this callback (it ran dry): what
  // comes next fades in, as after a dropout of the FIFO.
  // (The sample being interpolated is given up to silence too.)
  void resume_after_device_dropout() { gain_ = previous_ = current_ = 0; }
  // Output frames of silence since the stream last stopped or ran dry (0
  // while it plays): the device has been given the whole fade.
  uint64_t silent_frames() const { return silent_frames_.load(std::memory_order_relaxed); }

  // Bounds of the ratio correction. Real devices keep within 0.1 % of their
  // rate, where the change is far below what an ear notices; the bound is
  // wider so that a device with a poor clock (SDL's timer-driven dummy
  // driver runs about 1.6 % fast) still plays without running dry.
  static constexpr double kLargestCorrection = 0.02;
  // Fades, in milliseconds: to silence before the stream ends or runs dry,
  // from silence when it starts or comes back.
  static constexpr double kFadeOutMs = 6;
  static constexpr double kFadeInMs = 3;

 private:
  bool next_input(double& sample);
  void steer(size_t frames);  // once per callback of `frames`
  bool resume();              // false while the FIFO is below its target
  void fill_silence(int16_t* out, size_t frames);
  int16_t to_output(double sample, double level_target, double level_step);

  AudioFifo& fifo_;
  std::atomic<uint32_t> input_rate_hz_;
  uint32_t output_rate_hz_ = 0;
  size_t base_target_ = 0;
  size_t target_ = 0;        // base target, the largest callback, the recent largest push
  size_t callback_in_ = 0;   // input samples of the largest callback
  size_t fade_out_len_ = 1;  // input samples
  size_t fade_in_len_ = 1;
  size_t backlog_limit_ = 0;
  size_t skip_beyond_ = 0;
  size_t largest_push_ = 0;  // the bound of the push in the target

  bool priming_ = true;  // waiting for the FIFO to reach its target
  bool started_ = false;
  bool stream_ended_ = false;  // passed a stream end while waiting
  uint64_t waiting_frames_ = 0;

  double position_ = 1.0;  // between previous_ and current_, 0..1
  double previous_ = 0;
  double current_ = 0;
  double gain_ = 0;  // the fade
  bool last_was_silence_ = false;
  size_t cut_countdown_ = 0;  // input samples until a backlog cut, 0: none
  bool cut_due_ = false;
  double level_ = 1.0;
  std::atomic<double> level_target_{1.0};

  double smoothed_error_ = 0;
  double drift_ = 0;
  double correction_ = 1.0;
  double ratio_frames_ = 0;  // correction times frames, summed while playing
  uint64_t played_frames_ = 0;

  std::atomic<uint64_t> dropouts_{0};
  std::atomic<uint64_t> dropout_frames_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> skipped_{0};
  std::atomic<uint64_t> silent_frames_{0};
  std::atomic<size_t> reported_target_{0};
  std::atomic<size_t> reported_callback_in_{0};
  std::atomic<double> reported_correction_{1.0};
  std::atomic<double> reported_mean_ratio_{1.0};
  std::atomic<double> reported_mean_fill_{0.0};
};

}  // namespace zeb4::host
