#include "host/headless_host.h"

#include <algorithm>

#include "host/png_file.h"
#include "host/state_json.h"

namespace zeb4::host {
namespace {

// The script's captures become files.
void write_capture(platform::Machine& machine, const ScriptAction& a) {
  if (a.kind == ActionKind::kShot) {
    platform::Frame frame;
    machine.render(frame);
    write_png(a.path, frame);
  } else {
    write_state_file(a.path, machine.snapshot());
  }
}

}  // namespace

HeadlessHost::HeadlessHost(Script script, platform::Nanos time_limit, WavWriter* wav,
                           std::ostream& console)
    : player_(std::move(script), write_capture),
      time_limit_(time_limit),
      wav_(wav),
      console_(console) {}

platform::Nanos HeadlessHost::next_service_time() {
  return std::min(player_.next_time(), time_limit_);
}

void HeadlessHost::service(platform::Machine& machine) {
  platform::Nanos now = machine.now();
  player_.run_due(machine, now, time_limit_);
  if (now >= time_limit_) throw platform::HostStop{kStatusTimeLimit};
}

void HeadlessHost::audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                             platform::Nanos) {
  if (wav_) wav_->write(samples, count, rate_hz);
}

void HeadlessHost::console_out(char c) {
  console_.put(c);
}

}  // namespace zeb4::host
