/*
 * Turns a command line into one run and its exit status. Help and version requests are answered
 * before a container is looked for. Otherwise the chosen container is stored in the options and
 * its size checked, and the same options then go to the headless or the window host. A HostError
 * or FileError thrown on the way ends as one line on standard error and kStatusHostError; other
 * exceptions pass through.
 */
#include "host/zeb4/program.h"

#include <iostream>
#include <optional>

#include "control/catalogue.h"
#include "host/common/container_choice.h"
#include "host/headless/headless_host.h"
#ifdef ZEB4_HAVE_SDL
#include "host/window/sdl_host.h"
#endif
#include "io/files.h"
#include "io/installed_files.h"
#include "io/printable.h"
#include "platform/dos_files.h"

namespace zeb4::host {

namespace {

// Refuses a container the magazine could not open for its size, with a
// message that says so rather than the magazine's "Not Found".
void check_container_size(const HostOptions& options) {
  const auto path = container_path(options);
  if (!path) return;
  std::error_code error;
  // With an error code this does not throw: a file whose size cannot be read passes this check.
  const uintmax_t bytes = std::filesystem::file_size(*path, error);
  if (!error && bytes > platform::DosFiles::kLargestFileBytes) {
    throw platform::HostError(io::printable_name(path->string()) + " is " + std::to_string(bytes) +
                              " bytes; DOS files end below 4 GiB, and a container is " +
                              std::string(control::kContainerBytesText));
  }
}

#ifndef ZEB4_HAVE_SDL
// Stands in for the window host in builds without SDL; run_program catches the throw and reports
// it.
int run_window(const HostOptions&) {
  throw platform::HostError("this build has no window host; use --headless");
}
#endif

int report_host_error(const char* what) {
  // Output still buffered goes out first, so the message follows it where both streams share a
  // terminal.
  std::cout.flush();
  std::cerr << "zeb4: " << what << '\n';
  return kStatusHostError;
}

}  // namespace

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
