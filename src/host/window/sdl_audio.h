// The audio device: the sound card's stream goes through a FIFO to SDL's
// callback thread and is resampled there to the device rate.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "host/common/audio_stream.h"

namespace zeb4::host {

class SdlAudio {
 public:
  // Null when no audio device can be opened (the machine then has no card);
  // `why_not` says why. `volume_percent` is the output level, 0 to 100.
  static std::unique_ptr<SdlAudio> open(int volume_percent, std::string& why_not);
  // Fades out whatever is still playing first.
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // From the machine's thread: the card's bytes; none means that it stopped.
  void push(const uint8_t* samples, size_t count, uint32_t rate_hz);
  // Ends the stream: what is buffered plays out and fades to silence, and
  // the device is closed once it has played the fade. Idempotent.
  void finish();

  // Mutes and unmutes without a click; the card's stream is untouched.
  void set_muted(bool muted);
  // The reader's level, 0 to 100 percent, reached without a click; a muted
  // device stays silent until unmuted.
  void set_volume(int percent);
  // The reader's pause: the sound fades out and the device stops asking
  // (so that the pause is no dropout), then comes back where it stood.
  void set_paused(bool paused);

  ResamplerStats stats() const { return resampler_->stats(); }
  // The device's dropouts: times it ran dry between two callbacks, and the
  // silence it played then.
  uint64_t device_dropouts() const { return device_dropouts_.load(std::memory_order_relaxed); }
  double device_dropout_ms() const;
  // --report's lines: the formats, the FIFO, the dropouts, and the latency
  // a reader hears.
  void print_report(std::FILE* out) const;
  const SDL_AudioSpec& device_format() const { return device_format_; }
  double device_buffer_ms() const { return 1000.0 * device_format_.samples / device_format_.freq; }

  // The FIFO level the resampler keeps beyond one device callback and one
  // push, in milliseconds of stream: the fade before a stop (6 ms) and the
  // machine thread's wake-up jitter.
  static constexpr int kTargetFillMs = 10;
  // How often the machine hands the card's sound over while it waits: each
  // hand-over wakes the machine's thread, and its length adds to the FIFO's
  // level and so to the latency.
  static constexpr int kFeedIntervalMs = 16;

 private:
  SdlAudio() = default;
  static void on_callback(void* self, Uint8* stream, int bytes);
  void start_device();  // returns once the device asks at its own pace

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec device_format_{};
  uint32_t input_rate_hz_ = 0;
  double level_ = 1.0;  // --volume, then the reader's keys
  bool muted_ = false;
  std::atomic<Uint64> first_callback_{0};  // performance counter then
  std::atomic<uint64_t> frames_asked_{0};
  std::atomic<uint64_t> callbacks_{0};
  std::unique_ptr<AudioFifo> fifo_;
  std::unique_ptr<StreamResampler> resampler_;
  size_t device_held_frames_ = 0;           // what the device holds at most
  std::unique_ptr<DeviceReserve> reserve_;  // the callback's
  std::atomic<uint64_t> device_dropouts_{0};
  std::atomic<uint64_t> device_dry_frames_{0};
  std::atomic<double> device_mean_held_{0.0};  // frames, when it asks
};

}  // namespace zeb4::host
