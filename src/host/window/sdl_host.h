// The window host: real time, the window, the audio device and input.
//
// Runs on the machine's thread only; the audio device's callback sees
// nothing but the FIFO inside SdlAudio.
#pragma once

#include <SDL.h>

#include <deque>
#include <filesystem>
#include <iostream>

#include "host/common/console_text.h"
#include "host/common/key_feed.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_reader_controls.h"
#include "host/window/sdl_video.h"
#include "platform/host_link.h"
#include "platform/machine.h"

namespace zeb4::host {

class SdlHost : public platform::HostLink {
 public:
  // `audio` may be null (no device: the machine has no card).
  SdlHost(SdlVideo& video, SdlAudio* audio);
  // Also for a new machine (a dropped container reopens the magazine):
  // the times kept against the last one's clock start again.
  void attach(platform::Machine& machine);

  platform::Nanos next_service_time() override;
  // Takes input, hands due keys to the keyboard, feeds the sound and shows a
  // changed frame; throws HostStop{0} on quit.
  void service(platform::Machine& machine) override;
  // Shows a changed frame, then waits on the window system's connection, so
  // that input ends the sleep at once.
  void sleep_until(platform::Nanos deadline) override;
  void audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                 platform::Nanos first_sample_time) override;
  void console_out(char c) override;

  uint64_t frames_presented() const { return frames_presented_; }
  Console& console() { return console_; }
  ReaderControls& controls() { return controls_; }

 private:
  void handle_event(platform::Machine& machine, const SDL_Event& e);
  void pump_events(platform::Machine& machine);
  // Whether the window system has input for us: queued in SDL or Xlib, or
  // readable on the connection (without waiting).
  bool input_ready();
  // Waits until the host clock reaches `wake` or the window system has
  // input, whichever is first; true for input.
  bool wait_for_input(std::chrono::steady_clock::time_point wake);
  // Waits until the host clock reaches machine time `t`, taking input as it
  // comes, so that no wait of the host keeps a key from the machine; false
  // when the clock was there already (nothing was waited for or watched).
  bool wait_for_clock(platform::Machine& machine, platform::Nanos t);
  // Shows the newest frame if it changed, once the wall clock has reached
  // the machine time it belongs to and a refresh has passed since the last.
  void present_if_changed(platform::Machine& machine, bool force);
  void write_screenshot(platform::Machine& machine);
  void toggle_mute();

  SdlVideo& video_;
  SdlAudio* audio_ = nullptr;
  platform::Machine* machine_ = nullptr;
  std::deque<SDL_Event> pending_;  // events taken while sleeping
  bool input_waiting_ = false;     // the connection woke a sleep
  bool pumping_ = false;           // inside pump_events
  KeyFeed keys_;
  // The window system is watched whenever the host waits and pumped when it
  // has input, and at least every kPumpGap: a machine that does not sleep
  // must still take input, and a signal may have come to another thread
  // (SDL turns SIGTERM into a quit event only when pumped).
  platform::Nanos last_pumped_ = 0;
  // The card's sound as the clock has played it reaches the FIFO whenever
  // the machine sleeps or serves the host, and at least every feed
  // interval, at its time on the clock.
  platform::Nanos feed_interval_ = platform::kNever;
  platform::Nanos last_fed_ = 0;
  // Frames are checked at every sleep; while they keep changing, also once
  // a refresh of the host's display, so that motion is shown at its rate.
  platform::Nanos frame_interval_ = 0;
  platform::Nanos next_frame_check_ = platform::kNever;
  platform::Nanos last_present_ = -1;
  uint64_t shown_generation_ = 0;
  bool shown_any_ = false;
  SDL_Scancode swallowed_release_ = SDL_SCANCODE_UNKNOWN;  // a host key's
  bool muted_ = false;
  ReaderControls controls_;
  uint64_t frames_presented_ = 0;
  platform::Frame frame_;
  Console console_{std::cout};
};

// SDL's video up on a display that shows something; throws platform::HostError.
void open_display();

// The magazine in a window, as `options` describe it; returns its exit status.
int run_window(const HostOptions& options);

}  // namespace zeb4::host
