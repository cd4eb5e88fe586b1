/*
 * Runs the machine from a script and passes its frames, captures, sound and console text to the
 * page. next_service_time names the earliest moment at which service has something to do. service
 * then plays the actions that are due, ends the run if it is over, shows a frame and yields to the
 * browser, in that order.
 */
#include "host/web/web_script_host.h"

#include <algorithm>
#include <sstream>

#include "host/state_json.h"
#include "host/web/page_bridge.h"

namespace zeb4::host::web {
namespace {

using platform::Nanos;

// The page shows the run as it goes, a frame every so much machine time,
// and gets the browser back at least this often.
constexpr Nanos kPresentInterval = 20 * platform::kNanosPerMilli;
constexpr double kLongestBusyMs = 30.0;

void send_capture(platform::Machine& machine, ActionKind kind, const std::string& name) {
  if (kind == ActionKind::kShot) {
    platform::Frame frame;
    machine.render(frame);
    send_shot(name, frame);
  } else {
    std::ostringstream json;
    write_state_json(json, machine.snapshot());
    send_state(name, json.str());
  }
}

}  // namespace

WebScriptHost::WebScriptHost(Script script)
    : player_(std::move(script), send_capture), last_yield_ms_(page_now_ms()) {
  // Read back from the player, because `script` has been moved from by now.
  end_ = player_.script().end;
}

Nanos WebScriptHost::next_service_time() {
  return std::min({player_.next_time(), next_present_, end_});
}

void WebScriptHost::service(platform::Machine& machine) {
  const Nanos now = machine.now();
  player_.run_due(machine, now, platform::kNever);
  // Both conditions count: a script whose last action comes early still runs on until end_.
  if (player_.finished() && now >= end_) throw platform::HostStop{0};
  if (now >= next_present_) {
    machine.render(frame_);
    present_frame(frame_);
    next_present_ = now + kPresentInterval;
  }
  if (page_now_ms() - last_yield_ms_ >= kLongestBusyMs) {
    wait_for_page(0);
    last_yield_ms_ = page_now_ms();
  }
}

void WebScriptHost::audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz, Nanos) {
  send_audio(samples, count, rate_hz);
}

void WebScriptHost::console_out(char c) {
  send_console(c);
}

}  // namespace zeb4::host::web
