// The browser host: real time, the page's canvas, Web Audio and input.
//
// The machine keeps its single flow: when it sleeps, the WebAssembly stack
// unwinds (Asyncify) and the browser runs; a timer or the next input event
// resumes it. Input arrives through emscripten's HTML5 callbacks while the
// machine sleeps; they only queue it, and service() hands it to the machine
// in its own flow, as the window host does with its event queue.
#pragma once

#include <deque>
#include <vector>

#include "host/common/key_feed.h"
#include "platform/host_link.h"
#include "platform/machine.h"

namespace zeb4::host::web {

struct PageEvent {
  enum class Kind { kKey, kMouseTo, kMouseBy, kButton, kWheel };
  Kind kind = Kind::kKey;
  KeyCode key;         // kKey
  bool down = false;   // kKey, kButton
  int x = 0, y = 0;    // kMouseTo: virtual screen; kMouseBy: mickeys; kWheel: y notches
  int dx = 0, dy = 0;  // kMouseTo: the reader's movement, in mickeys
  int button = 0;      // kButton: 0 left, 1 right
  double at_ms = 0;    // kKey: the page's time stamp of the event
};

class WebHost : public platform::HostLink {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;
  void attach(platform::Machine& machine) {
    machine_ = &machine;
    keys_.connect(keyboard_of(machine));
  }

  platform::Nanos next_service_time() override;
  void service(platform::Machine& machine) override;
  void sleep_until(platform::Nanos deadline) override;
  void audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                 platform::Nanos first_sample_time) override;
  void console_out(char c) override;

  // From the HTML5 callbacks.
  void queue(const PageEvent& e);

 private:
  void handle(platform::Machine& machine, const PageEvent& e);
  void yield_if_busy();
  // Draws the frame on the canvas if it changed; true if it did.
  bool present_if_changed(platform::Machine& machine);
  bool changed_since_shown(platform::Machine& machine);
  // Draws the frame changed_since_shown() last looked at.
  void present(platform::Machine& machine);
  void send_pending_audio();
  // How late the timer's ticks may run at a still screen.
  platform::Nanos still_wake_interval();

  platform::Machine* machine_ = nullptr;
  std::deque<PageEvent> pending_;
  KeyFeed keys_;
  platform::Nanos next_present_ = 0;
  platform::Nanos last_present_ = -platform::kNanosPerSecond;
  uint64_t shown_generation_ = 0;
  uint64_t seen_generation_ = 0;
  bool shown_any_ = false;
  double last_yield_ms_ = 0;
  platform::Nanos last_wake_ = 0;  // machine time of the host clock when a sleep last ended
  platform::Frame frame_;
  std::vector<uint8_t> audio_;
  uint32_t audio_rate_hz_ = 0;
};

}  // namespace zeb4::host::web
