#include "host/sdl_audio.h"

#include <algorithm>
#include <cmath>

#include "host/options.h"
#include "io/wav_writer.h"

namespace zeb4::host {
namespace {

constexpr int kWantedRateHz = 48'000;
// About 10.7 ms at 48 kHz. Half of it would do on an idle machine, but a
// busy one leaves SDL's audio thread late often enough for the device to
// run dry between two buffers, where no fade can reach.
constexpr Uint16 kWantedFrames = 512;
constexpr size_t kFifoCapacity = 1 << 15;  // about 2 s of the stream
// finish() waits for the fade and this many device buffers of silence
// behind it, so that closing the device cuts nothing that is heard; and at
// most this long, should the device have stopped asking.
constexpr Uint32 kSilentBuffersAtClose = 3;
constexpr Uint32 kFinishPollMs = 2;
constexpr Uint32 kLongestFinishMs = 500;
// At the start the device has settled when it has asked a few times (a
// device may take one buffer, then wait long before it plays) and holds no
// more than a few buffers beyond what it has played; it is given this long
// at most.
constexpr uint64_t kSettledCallbacks = 4;
constexpr double kSettledBuffers = 3;
constexpr double kLongestStartS = 2;

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(int volume_percent, std::string& why_not) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why_not = SDL_GetError();
    return nullptr;
  }
  // A driver that knows no device (ALSA without a card) would only print
  // its library's complaints when asked for the default one.
  if (SDL_GetNumAudioDevices(0) == 0) {
    const char* driver = SDL_GetCurrentAudioDriver();
    why_not = std::string(driver ? driver : "audio") + " knows no output device";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudio> audio(new SdlAudio);
  audio->input_rate_hz_ = io::WavWriter::kDefaultRateHz;
  audio->level_ = std::clamp(volume_percent, 0, 100) / 100.0;
  audio->fifo_ = std::make_unique<AudioFifo>(kFifoCapacity);

  SDL_AudioSpec want{};
  want.freq = kWantedRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kWantedFrames;
  want.callback = &SdlAudio::on_callback;
  want.userdata = audio.get();
  // SDL converts format and channels; the rate is the device's own, so that
  // only our resampler touches the stream. The size of the callback is the
  // device's too: the FIFO's target grows with it.
  audio->device_ =
      SDL_OpenAudioDevice(nullptr, 0, &want, &audio->device_format_,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (audio->device_ == 0) {
    why_not = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  size_t target = size_t(audio->input_rate_hz_) * kTargetFillMs / 1000;
  audio->resampler_ = std::make_unique<StreamResampler>(
      *audio->fifo_, audio->input_rate_hz_, uint32_t(audio->device_format_.freq), target);
  audio->resampler_->set_level(audio->level_);
  audio->start_device();
  return audio;
}

SdlAudio::~SdlAudio() {
  finish();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::push(const uint8_t* samples, size_t count, uint32_t rate_hz) {
  if (!device_) return;
  if (count == 0) {
    fifo_->end_stream();
    return;
  }
  if (rate_hz != 0 && rate_hz != input_rate_hz_) {
    input_rate_hz_ = rate_hz;
    resampler_->set_input_rate(rate_hz);
  }
  fifo_->push(samples, count);
}

void SdlAudio::start_device() {
  // The machine starts once the device has played out what it asked for at
  // first. A device's first requests come at once, to fill its buffer, and
  // are met with silence; a stream produced while that silence plays would
  // stay in the FIFO as latency.
  SDL_PauseAudioDevice(device_, 0);
  const double per_second = double(SDL_GetPerformanceFrequency());
  const Uint64 start = SDL_GetPerformanceCounter();
  const double settled_s = kSettledBuffers * double(device_format_.samples) / device_format_.freq;
  while (double(SDL_GetPerformanceCounter() - start) / per_second < kLongestStartS) {
    const Uint64 first = first_callback_.load(std::memory_order_acquire);
    if (first != 0 && callbacks_.load(std::memory_order_relaxed) >= kSettledCallbacks) {
      const double asked_s =
          double(frames_asked_.load(std::memory_order_relaxed)) / device_format_.freq;
      const double played_s = double(SDL_GetPerformanceCounter() - first) / per_second;
      if (asked_s - played_s <= settled_s) break;
    }
    SDL_Delay(1);
  }
}

void SdlAudio::finish() {
  if (!device_) return;
  fifo_->end_stream();
  const uint64_t silence = uint64_t{kSilentBuffersAtClose} * device_format_.samples;
  const Uint32 start = SDL_GetTicks();
  while (resampler_->silent_frames() < silence && SDL_GetTicks() - start < kLongestFinishMs) {
    SDL_Delay(kFinishPollMs);
  }
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlAudio::set_muted(bool muted) {
  muted_ = muted;
  resampler_->set_level(muted ? 0.0 : level_);
}

void SdlAudio::set_paused(bool paused) {
  if (!device_) return;
  if (paused) {
    // The fade plays out through the device's buffer before it stops.
    resampler_->set_level(0.0);
    SDL_Delay(static_cast<Uint32>(std::ceil(StreamResampler::kFadeOutMs + device_buffer_ms())) + 1);
    SDL_PauseAudioDevice(device_, 1);
  } else {
    SDL_PauseAudioDevice(device_, 0);
    resampler_->set_level(muted_ ? 0.0 : level_);
  }
}

void SdlAudio::set_volume(int percent) {
  level_ = std::clamp(percent, 0, kLargestVolumePercent) / double(kLargestVolumePercent);
  if (!muted_) resampler_->set_level(level_);
}

void SdlAudio::on_callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->resampler_->fill_output(reinterpret_cast<int16_t*>(stream),
                                 size_t(bytes) / sizeof(int16_t));
  if (audio->first_callback_.load(std::memory_order_relaxed) == 0) {
    audio->first_callback_.store(SDL_GetPerformanceCounter(), std::memory_order_release);
  }
  audio->frames_asked_.fetch_add(uint64_t(bytes) / sizeof(int16_t), std::memory_order_relaxed);
  audio->callbacks_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace zeb4::host
