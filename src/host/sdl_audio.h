// The audio device: the sound card's stream goes through a FIFO to SDL's
// callback thread and is resampled there to the device rate.
#pragma once

#include <SDL.h>

#include <memory>

#include "host/audio_stream.h"

namespace zeb4::host {

class SdlAudio {
 public:
  // Null when no audio device can be opened; the machine then has no card.
  static std::unique_ptr<SdlAudio> open();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // From the machine's thread.
  void push(const uint8_t* samples, size_t count, uint32_t rate_hz);

  // FIFO target plus the device's buffer: the latency of steady running.
  double latency_ms() const;
  ResamplerStats stats() const { return resampler_->stats(); }
  const SDL_AudioSpec& spec() const { return spec_; }

  // The FIFO level the resampler steers to, in milliseconds of stream.
  static constexpr int kTargetFillMs = 50;
  // How often the FIFO wants new sound: well within its level.
  static constexpr int64_t feed_interval_ms() { return kTargetFillMs / 2; }

 private:
  SdlAudio() = default;
  static void on_callback(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  uint32_t input_rate_hz_ = 0;
  std::unique_ptr<AudioFifo> fifo_;
  std::unique_ptr<StreamResampler> resampler_;
};

}  // namespace zeb4::host
