// The window host: real time, the window, the audio device and input.
//
// Runs on the machine's thread only; the audio device's callback sees
// nothing but the FIFO inside SdlAudio.
#pragma once

#include <SDL.h>

#include <deque>
#include <filesystem>
#include <iostream>

#include "host/console_text.h"
#include "host/key_holds.h"
#include "host/sdl_audio.h"
#include "host/sdl_video.h"
#include "platform/host_link.h"
#include "platform/machine.h"

namespace zeb4::host {

class SdlHost : public platform::HostLink {
 public:
  // `audio` may be null (no device: the machine has no card).
  SdlHost(SdlVideo& video, SdlAudio* audio);
  void attach(platform::Machine& machine) { machine_ = &machine; }

  platform::Nanos next_service_time() override;
  // Pumps input, presents a changed frame; throws HostStop{0} on quit.
  void service(platform::Machine& machine) override;
  // Sleeps in SDL's event wait, so that input wakes the machine at once.
  void sleep_until(platform::Nanos deadline) override;
  void audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                 platform::Nanos first_sample_time) override;
  void console_out(char c) override;

  uint64_t frames_presented() const { return frames_presented_; }
  Console& console() { return console_; }

 private:
  void handle_event(platform::Machine& machine, const SDL_Event& e);
  void present_if_changed(platform::Machine& machine, bool force);
  void write_screenshot(platform::Machine& machine);
  void toggle_mute();

  SdlVideo& video_;
  SdlAudio* audio_ = nullptr;
  platform::Machine* machine_ = nullptr;
  std::deque<SDL_Event> pending_;  // events taken while sleeping
  bool input_waiting_ = false;     // the connection woke a sleep
  KeyHolds holds_;
  platform::Nanos next_pump_ = 0;
  // Service comes once per refresh of the host's display: input is pumped
  // and a changed frame presented. A sleeping machine is woken by input at
  // once; this cadence only matters while it is busy.
  platform::Nanos frame_interval_ = 0;
  uint64_t shown_generation_ = 0;
  bool shown_any_ = false;
  SDL_Scancode swallowed_release_ = SDL_SCANCODE_UNKNOWN;  // a host key's
  bool muted_ = false;
  uint64_t frames_presented_ = 0;
  platform::Frame frame_;
  Console console_{std::cout};
};

}  // namespace zeb4::host
