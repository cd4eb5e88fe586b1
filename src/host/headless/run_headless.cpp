// The headless run: the script, the WAV file and the time limit around the
// magazine's machine, with outputs that replace earlier files only at a
// clean end.
#include <cmath>
#include <iostream>
#include <optional>

#include "host/common/container_choice.h"
#include "host/common/run_guarded.h"
#include "host/headless/headless_host.h"
#include "io/files.h"

namespace zeb4::host {

namespace {

// Headless outputs never overwrite the run's inputs: the container and the script.
io::OutputRules headless_outputs(const HostOptions& options) {
  io::OutputRules rules;
  for (const auto& path : {container_path(options), options.script}) {
    if (!path) continue;
    if (const auto id = io::file_id(*path)) rules.inputs.push_back(*id);
  }
  return rules;
}

}  // namespace

int run_headless(const HostOptions& options) {
  // An interrupted run leaves no temporary behind (and no output replaced).
  io::remove_temporaries_on_signals();
  Script script = options.script ? load_script(*options.script) : Script{};
  const io::OutputRules outputs = headless_outputs(options);
  std::optional<io::WavWriter> wav;
  if (options.wav) wav.emplace(*options.wav, outputs);

  auto limit = static_cast<platform::Nanos>(
      std::llround(options.max_time_s * double(platform::kNanosPerSecond)));
  HeadlessHost host(std::move(script), wav ? &*wav : nullptr, std::cout, outputs);
  if (options.script) host.stop_at_script_end();
  platform::MachineConfig config = machine_config(options);
  config.time_mode = options.real_time ? platform::TimeMode::kReal : platform::TimeMode::kVirtual;
  config.time_limit = limit;
  int status = 0;
  {
    platform::Machine pc(config, &host);
    host.attach(pc);
    status = run_magazine_guarded(pc, options.start);
    pc.flush_sound();
  }
  host.console().end_line();
  // Reached only when the run ended without a host error: its outputs,
  // all together, replace the earlier files.
  host.commit_outputs();
  return status;
}

}  // namespace zeb4::host
