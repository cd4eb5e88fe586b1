#include "host/web/web_host.h"

#include <algorithm>
#include <sstream>

#include "host/common/sleep_end.h"
#include "host/common/state_json.h"
#include "host/web/page_bridge.h"
#include "host/web/page_input.h"

namespace zeb4::host::web {
namespace {

using platform::Nanos;

// Frames go to the canvas at most at the display's usual rate, and only
// those that changed. A screen that stands still is looked at less often
// while the machine runs, and by each sleep before it starts: every
// wake-up of an idle page costs, and input wakes the machine anyway.
constexpr Nanos kPresentInterval = 16'666'667;
constexpr Nanos kStillInterval = 50 * platform::kNanosPerMilli;
// Shorter sleeps return at once: a browser timer fires a millisecond or
// more late (four, chained) and costs the page about 0.2 ms of CPU, so a
// polling loop's pass that waits microseconds must not become a timer each.
// Machine time follows the clock whatever a sleep did.
constexpr double kShortestSleepMs = 1.0;
// A screen with no new frame for this long is still: its timer ticks may
// run late (host/common/sleep_end.h). Shorter pauses are a redraw's or a
// fade's steps, which keep their pace.
constexpr Nanos kStillAfter = 500 * platform::kNanosPerMilli;
// At a still screen the machine wakes this often at the least (about every
// second tick), or as often as the page's sound needs a piece: a change a
// tick brings shows at most this late.
constexpr Nanos kLongestStillWake = 110 * platform::kNanosPerMilli;
// A machine busy for this long without sleeping yields anyway, so that the
// page stays responsive and input gets in.
constexpr double kLongestBusyMs = 50.0;

}  // namespace

WebHost::WebHost() {
  listen_to_page(*this);
  last_yield_ms_ = page_now_ms();
}

WebHost::~WebHost() {
  stop_listening_to_page();
}

void WebHost::queue(const PageEvent& e) {
  pending_.push_back(e);
  wake_machine();
}

Nanos WebHost::next_service_time() {
  if (!pending_.empty() && machine_) return machine_->now();
  return std::min(next_present_, keys_.next_due());
}

void WebHost::service(platform::Machine& machine) {
  while (!pending_.empty()) {
    PageEvent e = pending_.front();
    pending_.pop_front();
    handle(machine, e);
  }
  keys_.run_due(machine.now());
  const bool changed = present_if_changed(machine);
  if (page_wants_snapshot()) {
    std::ostringstream json;
    write_state_json(json, machine.snapshot());
    send_state("snapshot", json.str());
  }
  // Soon after a frame the screen is looked at again at the display's
  // rate: the rest of a change often follows (a redraw in steps).
  const Nanos now = machine.now();
  next_present_ = changed || now < last_present_ + kPresentInterval
                      ? last_present_ + kPresentInterval
                      : std::min(now + kStillInterval, machine.next_display_flip());
  yield_if_busy();
}

bool WebHost::changed_since_shown(platform::Machine& machine) {
  seen_generation_ = machine.display_generation();
  return !shown_any_ || seen_generation_ != shown_generation_;
}

void WebHost::present(platform::Machine& machine) {
  machine.render(frame_);
  present_frame(frame_);
  shown_generation_ = seen_generation_;
  shown_any_ = true;
  last_present_ = machine.now();
}

bool WebHost::present_if_changed(platform::Machine& machine) {
  if (!changed_since_shown(machine)) return false;
  present(machine);
  return true;
}

void WebHost::handle(platform::Machine& machine, const PageEvent& e) {
  switch (e.kind) {
    case PageEvent::Kind::kKey:
      keys_.key(e.key, e.down, platform::Nanos(e.at_ms * platform::kNanosPerMilli), machine.now());
      break;
    case PageEvent::Kind::kWheel:
      keys_.turn_wheel(e.y, machine.now());
      break;
    case PageEvent::Kind::kMouseTo:
      machine.mouse_move_to(e.x, e.y, e.dx, e.dy);
      break;
    case PageEvent::Kind::kMouseBy:
      machine.mouse_move(e.x, e.y);
      break;
    case PageEvent::Kind::kButton:
      machine.mouse_button(e.button, e.down);
      break;
  }
}

void WebHost::yield_if_busy() {
  if (page_now_ms() - last_yield_ms_ < kLongestBusyMs) return;
  send_pending_audio();
  wait_for_page(0);
  last_yield_ms_ = page_now_ms();
}

void WebHost::sleep_until(Nanos deadline) {
  if (!machine_ || !pending_.empty()) return;
  // What a key changed goes to the canvas before the page sleeps, so that
  // the browser shows it at its next animation frame, not a still
  // screen's look later; at most at the display's rate. This look stands
  // for the still screen's: the page wakes for the screen only when a
  // frame waits for its turn or the picture blinks.
  const Nanos now = machine_->now();
  const bool changed = changed_since_shown(*machine_);
  Nanos service_due = keys_.next_due();
  if (!changed) {
    service_due = std::min(service_due, machine_->next_display_flip());
  } else if (now < last_present_ + kPresentInterval) {
    service_due = std::min(service_due, last_present_ + kPresentInterval);
  } else {
    present(*machine_);
    next_present_ = now + kPresentInterval;
    service_due = std::min(service_due, machine_->next_display_flip());
  }
  const bool still = !changed && now >= last_present_ + kStillAfter;
  const Nanos wake = sleep_end(machine_->scheduler(), deadline,
                               {service_due, still ? still_wake_interval() : 0, last_wake_});
  auto remaining = std::chrono::duration<double, std::milli>(machine_->real_time_point(wake) -
                                                             std::chrono::steady_clock::now());
  if (remaining.count() < kShortestSleepMs) {
    yield_if_busy();
    return;
  }
  // The page gets the sound made since it last had control in one piece:
  // each piece costs it (with a chain of buffers, a wake-up as each ends).
  send_pending_audio();
  wait_for_page(remaining.count());
  last_yield_ms_ = page_now_ms();
  last_wake_ = machine_->scheduler().host_clock();
}

Nanos WebHost::still_wake_interval() {
  const double sound_ms = page_sound_spacing_ms();
  return sound_ms * platform::kNanosPerMilli >= double(kLongestStillWake)
             ? kLongestStillWake
             : Nanos(sound_ms * platform::kNanosPerMilli);
}

void WebHost::audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz, Nanos) {
  audio_rate_hz_ = rate_hz;
  audio_.insert(audio_.end(), samples, samples + count);
}

void WebHost::send_pending_audio() {
  if (audio_.empty()) return;
  send_audio(audio_.data(), audio_.size(), audio_rate_hz_);
  audio_.clear();
}

void WebHost::console_out(char c) {
  send_console(c);
}

}  // namespace zeb4::host::web
