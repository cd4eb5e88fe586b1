#include "host/headless_host.h"

#include <algorithm>
#include <thread>

#include "host/png_file.h"
#include "host/state_json.h"

namespace zeb4::host {

HeadlessHost::HeadlessHost(Script script, platform::Nanos time_limit, io::WavWriter* wav,
                           std::ostream& console, io::OutputRules outputs)
    : script_(std::move(script)),
      outputs_(std::move(outputs)),
      time_limit_(time_limit),
      wav_(wav),
      console_(console) {}

platform::Nanos HeadlessHost::next_service_time() {
  platform::Nanos next =
      next_ < script_.actions.size() ? script_.actions[next_].at : platform::kNever;
  return std::min({next, holds_.next_release(), time_limit_});
}

void HeadlessHost::service(platform::Machine& machine) {
  platform::Nanos now = machine.now();
  while (next_ < script_.actions.size() && script_.actions[next_].at <= now &&
         script_.actions[next_].at < time_limit_) {
    // Advance first: an action that throws is not run again.
    const ScriptAction& a = script_.actions[next_++];
    run_action(machine, a);
  }
  holds_.release_due(now, send_to(machine));
  if (now >= time_limit_) throw platform::HostStop{kStatusTimeLimit};
}

void HeadlessHost::sleep_until(platform::Nanos deadline) {
  // Nothing but time can end the sleep: the script's input comes as host
  // service, which the machine never sleeps past.
  if (machine_) std::this_thread::sleep_until(machine_->real_time_point(deadline));
}

void HeadlessHost::run_action(platform::Machine& machine, const ScriptAction& a) {
  switch (a.kind) {
    case ActionKind::kPress:
      machine.key_event(a.key.make, true, a.key.extended);
      break;
    case ActionKind::kRelease:
      machine.key_event(a.key.make, false, a.key.extended);
      break;
    case ActionKind::kMouse:
      machine.mouse_move(a.dx, a.dy);
      break;
    case ActionKind::kWheel:
      holds_.turn_wheel(a.notches, machine.now(), send_to(machine), watch_of(machine));
      break;
    case ActionKind::kButton:
      machine.mouse_button(a.button, a.down);
      break;
    case ActionKind::kShot: {
      platform::Frame frame;
      machine.render(frame);
      write_png(script_.captures.at(next_capture_++), frame, outputs_);
      break;
    }
    case ActionKind::kState:
      write_state_file(script_.captures.at(next_capture_++), machine.snapshot(), outputs_);
      break;
  }
}

void HeadlessHost::audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                             platform::Nanos) {
  if (wav_) wav_->write(samples, count, rate_hz);
}

void HeadlessHost::console_out(char c) {
  console_.put(c);
}

}  // namespace zeb4::host
