#include "host/common/audio_stream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace zeb4::host {
namespace {

constexpr int kSilence = 0x80;
// 8-bit unsigned to 16-bit signed.
constexpr double widen(uint8_t s) {
  return double((int{s} - kSilence) * 256);
}

// Steering: the relative fill error is smoothed over about half a second
// and steers the ratio by a proportional term and a slowly built drift term
// (the two clocks' lasting difference). Both run on the device's time, so
// that they behave alike whatever size the device's callbacks have.
constexpr double kSmoothingSeconds = 0.43;
constexpr double kProportionalGain = 0.03;  // correction per unit of error
constexpr double kDriftGain = 0.023;        // drift change per second and unit of error
// A backlog this long (the machine caught up after a stall) is cut back to
// the target, faded out and in. Shorter ones shrink by steering and by
// leaving out silent samples while the FIFO holds this much beyond its target.
constexpr double kBacklogLimitMs = 1000;
constexpr double kSkipSilenceBeyondMs = 50;
// Pushes are measured over windows of this many samples (about 2 s), and
// the target follows the larger of the last two windows' largest push,
// up to a bound that a stall's catching up does not reach.
constexpr size_t kPushWindow = 1 << 15;
constexpr double kLargestPushMs = 100;
// The volume moves to a new setting over this long: a mute does not click.
constexpr double kLevelSlewMs = 5;

size_t samples_for(double ms, uint32_t rate_hz) {
  return std::max<size_t>(1, size_t(std::lround(ms * rate_hz / 1000.0)));
}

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
  window_largest_ = std::max(window_largest_, count);
  window_pushed_ += count;
  if (window_pushed_ >= kPushWindow) {
    last_window_largest_ = window_largest_;
    window_largest_ = window_pushed_ = 0;
  }
  recent_largest_push_.store(std::max(window_largest_, last_window_largest_),
                             std::memory_order_relaxed);
  return n;
}

void AudioFifo::end_stream() {
  size_t w = write_.load(std::memory_order_relaxed);
  size_t ew = ends_write_.load(std::memory_order_relaxed);
  size_t er = ends_read_.load(std::memory_order_acquire);
  if (ew != er && ends_[(ew - 1) % kEndSlots].load(std::memory_order_relaxed) == w) return;
  // With every slot taken the consumer is far behind; the end is then
  // still heard as the FIFO running dry.
  if (ew - er == kEndSlots) return;
  ends_[ew % kEndSlots].store(w, std::memory_order_relaxed);
  ends_write_.store(ew + 1, std::memory_order_release);
}

size_t AudioFifo::end_position() const {
  size_t er = ends_read_.load(std::memory_order_relaxed);
  if (er == ends_write_.load(std::memory_order_acquire)) return SIZE_MAX;
  return ends_[er % kEndSlots].load(std::memory_order_relaxed);
}

size_t AudioFifo::ahead() const {
  size_t r = read_.load(std::memory_order_relaxed);
  size_t w = write_.load(std::memory_order_acquire);
  return std::min(w, end_position()) - r;
}

bool AudioFifo::pass_stream_end() {
  if (end_position() != read_.load(std::memory_order_relaxed)) return false;
  ends_read_.store(ends_read_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  return true;
}

size_t AudioFifo::pop(uint8_t* out, size_t count) {
  size_t r = read_.load(std::memory_order_relaxed);
  size_t n = std::min(count, ahead());
  for (size_t i = 0; i < n; ++i) out[i] = buffer_[(r + i) & mask_];
  read_.store(r + n, std::memory_order_release);
  return n;
}

size_t AudioFifo::discard(size_t count) {
  size_t r = read_.load(std::memory_order_relaxed);
  size_t n = std::min(count, ahead());
  read_.store(r + n, std::memory_order_release);
  return n;
}

size_t AudioFifo::size() const {
  return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

// Half a percent: more than any device clock is off, far less than the
// lateness that empties a device.
constexpr double kCreep = 0.005;

DeviceReserve::DeviceReserve(double rate_hz, size_t capacity_frames, size_t tolerance_frames)
    : rate_hz_(rate_hz), capacity_(double(capacity_frames)), tolerance_(double(tolerance_frames)) {}

uint64_t DeviceReserve::on_request(double seconds, size_t frames) {
  uint64_t dry = 0;
  double left = 0;
  if (held_ >= 0) {
    const double elapsed = seconds - last_seconds_;
    left = held_ - elapsed * rate_hz_;
    // A device fills itself at once when it starts, and may take long before
    // it plays: the first request at its pace is when it began.
    if (!playing_ && elapsed * rate_hz_ >= double(frames) / 2) {
      playing_ = true;
      left = std::max(left, capacity_ - double(frames));
    }
    if (playing_) {
      if (left < -tolerance_) dry = uint64_t(-left);
      left = std::max(left, 0.0);
      held_sum_ += left;
      ++requests_;
    }
  }
  // A device never holds more than its capacity, and while it asks at its
  // pace it holds that much: the estimate creeps back up to it, so that a
  // device clock slower than ours by up to the creep does not drag it down.
  held_ = std::min(capacity_, std::max(left, 0.0) + double(frames) * (1 + kCreep));
  last_seconds_ = seconds;
  return dry;
}

StreamResampler::StreamResampler(AudioFifo& fifo, uint32_t input_rate_hz, uint32_t output_rate_hz,
                                 size_t target_fill)
    : fifo_(fifo),
      input_rate_hz_(input_rate_hz),
      output_rate_hz_(output_rate_hz),
      base_target_(std::max<size_t>(target_fill, 1)),
      target_(base_target_),
      fade_out_len_(samples_for(kFadeOutMs, input_rate_hz)),
      fade_in_len_(samples_for(kFadeInMs, input_rate_hz)),
      backlog_limit_(samples_for(kBacklogLimitMs, input_rate_hz)),
      skip_beyond_(samples_for(kSkipSilenceBeyondMs, input_rate_hz)),
      largest_push_(samples_for(kLargestPushMs, input_rate_hz)) {
  reported_target_.store(target_, std::memory_order_relaxed);
}

bool StreamResampler::next_input(double& sample) {
  for (;;) {
    if (cut_due_) {
      // The fade before the cut has reached silence.
      const size_t rest = fifo_.ahead();
      if (rest > target_)
        dropped_.fetch_add(fifo_.discard(rest - target_), std::memory_order_relaxed);
      cut_due_ = false;
    }
    uint8_t s = 0;
    if (fifo_.pop(&s, 1) == 0) return false;
    size_t after = fifo_.ahead();
    const bool silent = s == kSilence;
    if (silent && last_was_silence_ && after > target_ + skip_beyond_ && cut_countdown_ == 0) {
      skipped_.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    last_was_silence_ = silent;
    if (cut_countdown_ > 0) {
      after = std::min(after, --cut_countdown_);
      cut_due_ = cut_countdown_ == 0;
    }
    // Falls to zero at the last sample before the stream ends or runs dry,
    // along a raised cosine, which leaves little in the fade's last part;
    // rises from zero no faster than the fade-in.
    // (Most samples lie well before any end: no cosine for them.)
    const double fade =
        after >= fade_out_len_
            ? 1.0
            : 0.5 - 0.5 * std::cos(std::numbers::pi * double(after) / double(fade_out_len_));
    gain_ = std::min(fade, gain_ + 1.0 / double(fade_in_len_));
    sample = widen(s) * gain_;
    return true;
  }
}

void StreamResampler::steer(size_t frames) {
  const double seconds = double(frames) / double(output_rate_hz_);
  const size_t fill = fifo_.size();
  if (fill > target_ + backlog_limit_ && cut_countdown_ == 0 && !cut_due_) {
    cut_countdown_ = fade_out_len_;
  }
  double error = (double(fill) - double(target_)) / double(target_);
  smoothed_error_ += (1.0 - std::exp(-seconds / kSmoothingSeconds)) * (error - smoothed_error_);
  // A backlog is not a clock difference: the drift term learns only near
  // the target, so that shedding a backlog does not wind it up.
  if (std::abs(smoothed_error_) <= 1) {
    drift_ = std::clamp(drift_ + kDriftGain * seconds * smoothed_error_, -kLargestCorrection,
                        kLargestCorrection);
  }
  correction_ = 1.0 + std::clamp(kProportionalGain * smoothed_error_ + drift_, -kLargestCorrection,
                                 kLargestCorrection);
  reported_correction_.store(correction_, std::memory_order_relaxed);
  reported_mean_fill_.store(double(target_) * (1.0 + smoothed_error_), std::memory_order_relaxed);
}

bool StreamResampler::resume() {
  while (fifo_.pass_stream_end()) stream_ended_ = true;
  const size_t size = fifo_.size();
  // A stream that has ended plays out even below the target.
  const bool end_queued = fifo_.ahead() < size;
  if (size < target_ && !end_queued) return false;
  if (started_ && !stream_ended_) {
    dropouts_.fetch_add(1, std::memory_order_relaxed);
    dropout_frames_.fetch_add(waiting_frames_, std::memory_order_relaxed);
  }
  started_ = true;
  stream_ended_ = false;
  waiting_frames_ = 0;
  silent_frames_.store(0, std::memory_order_relaxed);
  priming_ = false;
  last_was_silence_ = false;
  return true;
}

void StreamResampler::fill_silence(int16_t* out, size_t frames) {
  std::fill(out, out + frames, int16_t{0});
  level_ = level_target_.load(std::memory_order_relaxed);
  waiting_frames_ += frames;
  silent_frames_.fetch_add(frames, std::memory_order_relaxed);
}

int16_t StreamResampler::to_output(double sample, double level_target, double level_step) {
  if (level_ < level_target) {
    level_ = std::min(level_target, level_ + level_step);
  } else if (level_ > level_target) {
    level_ = std::max(level_target, level_ - level_step);
  }
  // Rounded half away from zero, as lround would, without its call.
  const double v = std::clamp(sample * level_, -32768.0, 32767.0);
  return static_cast<int16_t>(v < 0 ? v - 0.5 : v + 0.5);
}

void StreamResampler::fill_output(int16_t* out, size_t frames) {
  const uint32_t input_rate = input_rate_hz_.load(std::memory_order_relaxed);
  // The FIFO holds what one callback takes and one push brings on top of
  // the target. The callback's size only grows; the pushes' follows them.
  callback_in_ =
      std::max(callback_in_, size_t(std::ceil(double(frames) * input_rate / output_rate_hz_)));
  target_ = base_target_ + callback_in_ + std::min(fifo_.recent_largest_push(), largest_push_);
  reported_target_.store(target_, std::memory_order_relaxed);
  reported_callback_in_.store(callback_in_, std::memory_order_relaxed);
  const double level_target = level_target_.load(std::memory_order_relaxed);
  const double level_step = 1.0 / double(samples_for(kLevelSlewMs, output_rate_hz_));

  size_t done = 0;
  bool steered = false;
  while (done < frames) {
    if (priming_ && !resume()) {
      fill_silence(out + done, frames - done);
      return;
    }
    if (!steered) {
      steer(frames);
      steered = true;
    }
    const double step = double(input_rate) / double(output_rate_hz_) * correction_;
    const size_t start = done;
    for (; done < frames; ++done) {
      while (position_ >= 1.0) {
        previous_ = current_;
        if (!next_input(current_)) {
          // The fade has brought the output to silence here: the stream
          // ended or ran dry. Wait for the next one.
          priming_ = true;
          previous_ = current_ = 0;
          break;
        }
        position_ -= 1.0;
      }
      if (priming_) break;
      out[done] =
          to_output(previous_ + (current_ - previous_) * position_, level_target, level_step);
      position_ += step;
    }
    ratio_frames_ += correction_ * double(done - start);
    played_frames_ += done - start;
  }
  if (played_frames_ > 0) {
    reported_mean_ratio_.store(ratio_frames_ / double(played_frames_), std::memory_order_relaxed);
  }
}

ResamplerStats StreamResampler::stats() const {
  ResamplerStats s;
  s.dropouts = dropouts_.load(std::memory_order_relaxed);
  s.dropout_ms =
      1000.0 * double(dropout_frames_.load(std::memory_order_relaxed)) / double(output_rate_hz_);
  s.dropped = dropped_.load(std::memory_order_relaxed);
  s.skipped = skipped_.load(std::memory_order_relaxed);
  s.ratio_correction = reported_correction_.load(std::memory_order_relaxed);
  s.mean_ratio = reported_mean_ratio_.load(std::memory_order_relaxed);
  s.fill = fifo_.size();
  s.mean_fill = reported_mean_fill_.load(std::memory_order_relaxed);
  s.target_fill = reported_target_.load(std::memory_order_relaxed);
  s.callback_in = reported_callback_in_.load(std::memory_order_relaxed);
  return s;
}

}  // namespace zeb4::host
