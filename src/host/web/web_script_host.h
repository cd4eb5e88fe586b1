// The web edition's test mode: virtual time driven by a script in the
// headless host's language, so that a run in the browser repeats exactly the
// headless run with the same script. Its captures go to the page (a shot's
// pixels, a state's JSON) and the sound card's stream is kept on the page.
// The run yields to the browser now and then, so that the page shows it; the
// machine's time does not depend on when.
#pragma once

#include <cstdint>
#include <vector>

#include "host/common/script_player.h"
#include "platform/host_link.h"
#include "platform/machine.h"

namespace zeb4::host::web {

class WebScriptHost : public platform::HostLink {
 public:
  // The run stops with HostStop{0} when the script has run through.
  explicit WebScriptHost(Script script);
  // Sends the sound still held back.
  ~WebScriptHost() override;

  platform::Nanos next_service_time() override;
  void service(platform::Machine& machine) override;
  void sleep_until(platform::Nanos) override {}
  void audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                 platform::Nanos first_sample_time) override;
  void console_out(char c) override;

 private:
  void send_held_audio();

  ScriptPlayer player_;
  platform::Nanos end_ = 0;
  platform::Nanos next_present_ = 0;
  double last_yield_ms_ = 0;
  double last_present_ms_ = 0;
  uint64_t shown_generation_ = 0;
  bool shown_any_ = false;
  platform::Frame frame_;
  std::vector<uint8_t> audio_;  // the card's stream since the last send
  uint32_t audio_rate_hz_ = 0;
};

}  // namespace zeb4::host::web
