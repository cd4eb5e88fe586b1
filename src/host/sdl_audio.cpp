#include "host/sdl_audio.h"

#include "host/wav_writer.h"

namespace zeb4::host {
namespace {

constexpr int kWantedRateHz = 48'000;
constexpr Uint16 kWantedFrames = 1024;     // about 21 ms at 48 kHz
constexpr size_t kFifoCapacity = 1 << 15;  // about 2 s of the stream

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  std::unique_ptr<SdlAudio> audio(new SdlAudio);
  audio->input_rate_hz_ = WavWriter::kDefaultRateHz;
  audio->fifo_ = std::make_unique<AudioFifo>(kFifoCapacity);

  SDL_AudioSpec want{};
  want.freq = kWantedRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kWantedFrames;
  want.callback = &SdlAudio::on_callback;
  want.userdata = audio.get();
  // SDL converts format and channels; the rate is the device's own, so that
  // only our resampler touches the stream.
  audio->device_ =
      SDL_OpenAudioDevice(nullptr, 0, &want, &audio->spec_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audio->device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  size_t target = size_t(audio->input_rate_hz_) * kTargetFillMs / 1000;
  audio->resampler_ = std::make_unique<StreamResampler>(*audio->fifo_, audio->input_rate_hz_,
                                                        uint32_t(audio->spec_.freq), target);
  SDL_PauseAudioDevice(audio->device_, 0);
  return audio;
}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::push(const uint8_t* samples, size_t count, uint32_t rate_hz) {
  if (rate_hz != 0 && rate_hz != input_rate_hz_) {
    input_rate_hz_ = rate_hz;
    resampler_->set_input_rate(rate_hz);
  }
  fifo_->push(samples, count);
}

double SdlAudio::latency_ms() const {
  return kTargetFillMs + 1000.0 * spec_.samples / spec_.freq;
}

void SdlAudio::on_callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->resampler_->fill_output(reinterpret_cast<int16_t*>(stream),
                                 size_t(bytes) / sizeof(int16_t));
}

}  // namespace zeb4::host
