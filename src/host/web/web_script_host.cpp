#include "host/web/web_script_host.h"

#include <algorithm>
#include <sstream>

#include "host/common/state_json.h"
#include "host/web/page_bridge.h"

namespace zeb4::host::web {
namespace {

using platform::Nanos;

// The page shows the run as it goes: a changed frame every so much machine
// time, but no more often than kPresentMs of the page's time, since a frame
// costs the page far more than the machine time it shows (a run goes many
// times faster than real time). It gets the browser back at least every
// kLongestBusyMs.
constexpr Nanos kPresentInterval = 20 * platform::kNanosPerMilli;
constexpr double kPresentMs = 100.0;
constexpr double kLongestBusyMs = 30.0;
// The sound goes to the page in pieces of this many samples: each piece is a
// call into the page and an array kept there.
constexpr size_t kAudioPiece = 64 * 1024;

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

WebScriptHost::~WebScriptHost() {
  send_held_audio();
}

void WebScriptHost::send_held_audio() {
  if (audio_.empty()) return;
  send_audio(audio_.data(), audio_.size(), audio_rate_hz_);
  audio_.clear();
}

Nanos WebScriptHost::next_service_time() {
  return std::min({player_.next_time(), next_present_, end_});
}

void WebScriptHost::service(platform::Machine& machine) {
  const Nanos now = machine.now();
  player_.run_due(machine, now, platform::kNever);
  if (player_.finished() && now >= end_) {
    send_held_audio();
    throw platform::HostStop{0};
  }
  if (now >= next_present_) {
    next_present_ = now + kPresentInterval;
    const uint64_t generation = machine.display_generation();
    if ((!shown_any_ || generation != shown_generation_) &&
        page_now_ms() - last_present_ms_ >= kPresentMs) {
      machine.render(frame_);
      present_frame(frame_);
      shown_generation_ = generation;
      shown_any_ = true;
      last_present_ms_ = page_now_ms();
    }
  }
  if (page_now_ms() - last_yield_ms_ >= kLongestBusyMs) {
    send_held_audio();
    wait_for_page(0);
    last_yield_ms_ = page_now_ms();
  }
}

void WebScriptHost::audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz, Nanos) {
  if (rate_hz != audio_rate_hz_) send_held_audio();  // a piece has one rate
  audio_rate_hz_ = rate_hz;
  audio_.insert(audio_.end(), samples, samples + count);
  if (audio_.size() >= kAudioPiece) send_held_audio();
}

void WebScriptHost::console_out(char c) {
  send_console(c);
}

}  // namespace zeb4::host::web
