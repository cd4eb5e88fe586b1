#include "host/window/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/common/options.h"
#include "io/wav_writer.h"

namespace zeb4::host {
namespace {

constexpr int kWantedRateHz = 48'000;
// Each callback wakes the audio thread, so fewer and larger ones cost less;
// but a volume change waits for the next one. About 10.7 ms at 48 kHz. A
// power of two: SDL's dummy driver rounds other sizes up to one, and SDL
// 2.26 then calls back with the rounded length into a buffer of the size
// asked for.
constexpr Uint16 kWantedFrames = 512;
// PulseAudio asks for a quarter of what it holds at a time, and SDL asks it to hold one callback,
// which leaves the device a few milliseconds of reserve: a busy machine's scheduler makes the audio
// thread that late often enough for it to run dry. Held at four callbacks, each request is one
// callback and the reserve is three.
constexpr int kPulseHeldCallbacks = 4;
constexpr const char* kPulseLatencyVariable = "PULSE_LATENCY_MSEC";
// SDL's other drivers (ALSA) hold two callbacks.
constexpr int kOtherHeldCallbacks = 2;
// A device request this much later than the device's reserve lasted is a
// dropout; less is the scheduler's jitter.
constexpr double kDropoutToleranceMs = 1;
constexpr size_t kFifoCapacity = 1 << 15;  // about 2 s of the stream
// finish() waits for the fade and this many device buffers of silence
// behind it, so that closing the device cuts nothing that is heard; and at
// most this long, should the device have stopped asking.
constexpr Uint32 kSilentBuffersAtClose = 3;
constexpr Uint32 kFinishPollMs = 2;
constexpr Uint32 kLongestFinishMs = 500;
// At the start the device has settled when it has asked a few times (a
// device may take one buffer, then wait long before it plays) and holds no
// more than what it holds at most and a buffer beyond what it has played; it
// is given this long at most. (Asked for less, a device that holds four
// buffers never settles, and the first picture waits the whole time.)
constexpr uint64_t kSettledCallbacks = 4;
constexpr double kLongestStartS = 2;

// The latency the pulse client library gives our stream, in milliseconds:
// the reader's own setting, or four callbacks. Set before SDL's pulse
// driver connects; the library reads it when the stream is made.
int pulse_latency_ms() {
  if (const char* own = SDL_getenv(kPulseLatencyVariable); own && std::atoi(own) > 0) {
    return std::atoi(own);
  }
  // Whole milliseconds, rounded up: each request is then a callback, and now
  // and then a little more.
  const int ms = int(std::ceil(1000.0 * kPulseHeldCallbacks * kWantedFrames / kWantedRateHz));
  SDL_setenv(kPulseLatencyVariable, std::to_string(ms).c_str(), 0);
  return ms;
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(int volume_percent, std::string& why_not) {
  const int pulse_ms = pulse_latency_ms();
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
  const SDL_AudioSpec& got = audio->device_format_;
  const char* driver = SDL_GetCurrentAudioDriver();
  // A reader's PULSE_LATENCY_MSEC below two callbacks cannot be had: SDL
  // waits for room for a whole one.
  const size_t other_held = size_t{kOtherHeldCallbacks} * got.samples;
  audio->device_held_frames_ =
      driver && std::string(driver) == "pulseaudio"
          ? std::max(other_held, size_t(std::lround(double(pulse_ms) * got.freq / 1000.0)))
          : other_held;
  audio->reserve_ =
      std::make_unique<DeviceReserve>(double(got.freq), audio->device_held_frames_,
                                      size_t(std::lround(kDropoutToleranceMs * got.freq / 1000.0)));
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
  const double settled_s =
      double(device_held_frames_ + device_format_.samples) / device_format_.freq;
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

double SdlAudio::device_dropout_ms() const {
  return 1000.0 * double(device_dry_frames_.load(std::memory_order_relaxed)) / device_format_.freq;
}

void SdlAudio::print_report(std::FILE* out) const {
  const ResamplerStats s = stats();
  auto stream_ms = [this](double samples) { return 1000.0 * samples / input_rate_hz_; };
  auto device_ms = [this](double frames) { return 1000.0 * frames / device_format_.freq; };
  // Each callback takes its share at once and pushes refill the FIFO
  // steadily, so it holds half a callback less on average than before one.
  const double fifo_ms = stream_ms(s.mean_fill - double(s.callback_in) / 2);
  const double callback_ms = device_buffer_ms();
  const double held_ms = device_ms(device_mean_held_.load(std::memory_order_relaxed));
  // A volume key waits for the next callback (half of one on average) and
  // is heard once the device has played what it held then. The music waits
  // besides for its hand-over (half a feed interval) and in the FIFO, and a
  // sample lies half a callback into its buffer on average.
  const double volume_heard_ms = callback_ms / 2 + held_ms;
  const double music_heard_ms = kFeedIntervalMs / 2.0 + fifo_ms + held_ms + callback_ms / 2;
  std::fprintf(
      out,
      "zeb4: audio %d Hz through %s, callbacks of %u frames (%.1f ms), the device "
      "holding %.1f ms at most and %.1f ms on average when it asks\n"
      "zeb4: FIFO %.1f ms before each callback (target %.1f ms), %.1f ms on average\n"
      "zeb4: heard latency about %.0f ms for the volume (Ctrl+M), %.0f ms for the "
      "music (a key the magazine answers, from its answer)\n"
      "zeb4: audio speed ratio %.5f on average; FIFO dropouts %llu, %.1f ms in all; "
      "device dropouts %llu, %.1f ms in all; %llu samples cut from backlogs, %llu "
      "silent ones left out\n",
      device_format_.freq, SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?",
      unsigned{device_format_.samples}, callback_ms, device_ms(double(device_held_frames_)),
      held_ms, stream_ms(s.mean_fill), stream_ms(double(s.target_fill)), fifo_ms, volume_heard_ms,
      music_heard_ms, s.mean_ratio, static_cast<unsigned long long>(s.dropouts), s.dropout_ms,
      static_cast<unsigned long long>(device_dropouts()), device_dropout_ms(),
      static_cast<unsigned long long>(s.dropped), static_cast<unsigned long long>(s.skipped));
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
  const Uint64 now = SDL_GetPerformanceCounter();
  const size_t frames = size_t(bytes) / sizeof(int16_t);
  if (const uint64_t dry = audio->reserve_->on_request(
          double(now) / double(SDL_GetPerformanceFrequency()), frames)) {
    audio->device_dropouts_.fetch_add(1, std::memory_order_relaxed);
    audio->device_dry_frames_.fetch_add(dry, std::memory_order_relaxed);
    audio->resampler_->resume_after_device_dropout();
  }
  audio->device_mean_held_.store(audio->reserve_->mean_held(), std::memory_order_relaxed);
  audio->resampler_->fill_output(reinterpret_cast<int16_t*>(stream),
                                 size_t(bytes) / sizeof(int16_t));
  if (audio->first_callback_.load(std::memory_order_relaxed) == 0) {
    audio->first_callback_.store(now, std::memory_order_release);
  }
  audio->frames_asked_.fetch_add(frames, std::memory_order_relaxed);
  audio->callbacks_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace zeb4::host
