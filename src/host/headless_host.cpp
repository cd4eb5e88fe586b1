/*
 * Serves a machine from the script and hands each capture to its file writer as the action runs.
 * The host keeps the time limit itself: next_service_time() asks for a call at the limit or the
 * script's end, and service() ends the run there by throwing HostStop with the status.
 */
#include "host/headless_host.h"

#include <algorithm>
#include <thread>

#include "host/png_file.h"
#include "host/state_json.h"

namespace zeb4::host {

HeadlessHost::HeadlessHost(Script script, platform::Nanos time_limit, io::WavWriter* wav,
                           std::ostream& console, io::OutputRules outputs)
    : player_(std::move(script),
              [this](platform::Machine& machine, ActionKind kind, const std::string& name) {
                write_capture(machine, kind, name);
              }),
      outputs_(std::move(outputs)),
      time_limit_(time_limit),
      wav_(wav),
      console_(console) {}

platform::Nanos HeadlessHost::next_service_time() {
  return std::min({player_.next_time(), time_limit_, script_end_});
}

void HeadlessHost::service(platform::Machine& machine) {
  platform::Nanos now = machine.now();
  // Actions set for the limit itself are not run.
  player_.run_due(machine, now, time_limit_);
  // Tested before the script's end, so when both fall on the same time the run reports the time
  // limit.
  if (now >= time_limit_) throw platform::HostStop{kStatusTimeLimit};
  // next_time() covers the key feed as well as the actions, so a key still to be handed over puts
  // the stop off.
  if (now >= script_end_ && player_.next_time() == platform::kNever) throw platform::HostStop{0};
}

void HeadlessHost::sleep_until(platform::Nanos deadline) {
  // Nothing but time can end the sleep: the script's input comes as host
  // service, which the machine never sleeps past.
  if (machine_) std::this_thread::sleep_until(machine_->real_time_point(deadline));
}

// The script's captures become files.
void HeadlessHost::write_capture(platform::Machine& machine, ActionKind kind,
                                 const std::string& name) {
  // The player calls back for shots and states alone, so the other branch is a state.
  if (kind == ActionKind::kShot) {
    platform::Frame frame;
    machine.render(frame);
    write_png(name, frame, outputs_);
  } else {
    write_state_file(name, machine.snapshot(), outputs_);
  }
}

void HeadlessHost::audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                             platform::Nanos) {
  // Without a WAV file the samples are dropped.
  if (wav_) wav_->write(samples, count, rate_hz);
}

void HeadlessHost::console_out(char c) {
  console_.put(c);
}

}  // namespace zeb4::host
