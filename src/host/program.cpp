#include "host/program.h"

#include <cmath>
#include <iostream>
#include <optional>

#include "control/catalogue.h"
#include "host/container_choice.h"
#include "host/headless_host.h"
#include "io/files.h"
#include "io/installed_files.h"
#include "io/printable.h"
#include "platform/dos_files.h"

namespace zeb4::host {

namespace {

// The container the magazine will open, if there is one.
std::optional<std::filesystem::path> container_path(const HostOptions& options) {
  if (options.container) return options.container;
  return platform::DosFiles(options.dos_directory).resolve(control::kContainerName);
}

// Refuses a container the magazine could not open for its size, with a
// message that says so rather than the magazine's "Not Found".
void check_container_size(const HostOptions& options) {
  const auto path = container_path(options);
  if (!path) return;
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(*path, error);
  if (!error && bytes > platform::DosFiles::kLargestFileBytes) {
    throw platform::HostError(io::printable_name(path->string()) + " is " + std::to_string(bytes) +
                              " bytes; DOS files end below 4 GiB, and a container is " +
                              std::string(control::kContainerBytesText));
  }
}

// Headless outputs never overwrite the run's inputs: the container and the script.
io::OutputRules headless_outputs(const HostOptions& options) {
  io::OutputRules rules;
  // Either path may be absent, and an input for which file_id gives nothing is left out of the
  // list.
  for (const auto& path : {container_path(options), options.script}) {
    if (!path) continue;
    if (const auto id = io::file_id(*path)) rules.inputs.push_back(*id);
  }
  return rules;
}

int report_host_error(const char* what) {
  // Flushed first so that text already printed comes out ahead of the error message.
  std::cout.flush();
  std::cerr << "zeb4: " << what << '\n';
  return kStatusHostError;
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

int run_program(const std::vector<std::string>& args) {
  try {
    HostOptions options = parse_command_line(args);
    if (options.help) {
      std::cout << usage_text();
      return 0;
    }
    if (options.version) {
      std::cout << "zeb4 " << ZEB4_VERSION << '\n';
      return 0;
    }
    if (!options.headless && (options.script || options.wav || options.real_time)) {
      throw platform::HostError("--script, --wav and --real-time need --headless");
    }
    options.container = choose_container(options, io::own_executable());
    check_container_size(options);
    return options.headless ? run_headless(options) : run_window(options);
  } catch (const platform::HostError& e) {
    return report_host_error(e.what());
  } catch (const io::FileError& e) {  // the WAV output could not be written
    return report_host_error(e.what());
  }
}

}  // namespace zeb4::host

#ifndef ZEB4_HAVE_SDL
namespace zeb4::host {
// run_program catches this and returns status 2.
int run_window(const HostOptions&) {
  throw platform::HostError("this build has no window host; use --headless");
}
}  // namespace zeb4::host
#endif
