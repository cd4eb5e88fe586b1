#include "host/sdl_audio.h"

#include <algorithm>

#include "host/wav_writer.h"

namespace zeb4::host {
namespace {

constexpr int kWantedRateHz = 48'000;
constexpr Uint16 kWantedFrames = 256;      // about 5.3 ms at 48 kHz
constexpr size_t kFifoCapacity = 1 << 15;  // about 2 s of the stream
// finish() waits for the fade and this many device buffers of silence
// behind it, so that closing the device cuts nothing that is heard; and at
// most this long, should the device have stopped asking.
constexpr Uint32 kSilentBuffersAtClose = 3;
constexpr Uint32 kFinishPollMs = 2;
constexpr Uint32 kLongestFinishMs = 500;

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
  audio->input_rate_hz_ = WavWriter::kDefaultRateHz;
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
      SDL_OpenAudioDevice(nullptr, 0, &want, &audio->spec_,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (audio->device_ == 0) {
    why_not = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  size_t target = size_t(audio->input_rate_hz_) * kTargetFillMs / 1000;
  audio->resampler_ = std::make_unique<StreamResampler>(*audio->fifo_, audio->input_rate_hz_,
                                                        uint32_t(audio->spec_.freq), target);
  audio->resampler_->set_level(audio->level_);
  // The device starts with the card's first bytes (push), so that its first
  // requests, however large, are met by the stream's start after silence.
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
  if (!started_) {
    started_ = true;
    SDL_PauseAudioDevice(device_, 0);
  }
}

void SdlAudio::finish() {
  if (!device_) return;
  fifo_->end_stream();
  if (started_) {
    const uint64_t silence = uint64_t{kSilentBuffersAtClose} * spec_.samples;
    const Uint32 start = SDL_GetTicks();
    while (resampler_->silent_frames() < silence && SDL_GetTicks() - start < kLongestFinishMs) {
      SDL_Delay(kFinishPollMs);
    }
  }
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlAudio::set_muted(bool muted) {
  muted_ = muted;
  resampler_->set_level(muted ? 0.0 : level_);
}

void SdlAudio::on_callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->resampler_->fill_output(reinterpret_cast<int16_t*>(stream),
                                 size_t(bytes) / sizeof(int16_t));
}

}  // namespace zeb4::host
