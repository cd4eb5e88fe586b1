#include "host/program.h"

#include <cmath>
#include <iostream>
#include <optional>

#include "host/headless_host.h"

#ifndef ZEB4_VERSION
#define ZEB4_VERSION "0.1.0"
#endif

namespace zeb4::host {

int run_headless(const HostOptions& options) {
  Script script = options.script ? load_script(*options.script) : Script{};
  std::optional<WavWriter> wav;
  if (options.wav) wav.emplace(*options.wav);

  auto limit = static_cast<platform::Nanos>(
      std::llround(options.max_time_s * double(platform::kNanosPerSecond)));
  HeadlessHost host(std::move(script), limit, wav ? &*wav : nullptr, std::cout);
  platform::MachineConfig config = machine_config(options);
  config.time_mode = platform::TimeMode::kVirtual;
  config.time_limit = limit;
  int status = 0;
  {
    platform::Machine pc(config, &host);
    status = run_magazine_guarded(pc);
  }
  host.console().end_line();
  if (wav) wav->finish();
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
    if (!options.headless && (options.script || options.wav)) {
      throw platform::HostError("--script and --wav need --headless");
    }
    return options.headless ? run_headless(options) : run_window(options);
  } catch (const platform::HostError& e) {
    std::cout.flush();
    std::cerr << "zeb4: " << e.what() << '\n';
    return kStatusHostError;
  }
}

}  // namespace zeb4::host

#ifndef ZEB4_HAVE_SDL
namespace zeb4::host {
int run_window(const HostOptions&) {
  throw platform::HostError("this build has no window host; use --headless");
}
}  // namespace zeb4::host
#endif
