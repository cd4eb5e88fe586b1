/*
 * Finds the container by precedence, returning at the first rule that yields a file.
 * choose_container does the full search and may throw; container_path looks only at the options
 * and the DOS folder.
 */
#include "host/common/container_choice.h"

#include <system_error>

#include "control/catalogue.h"
#include "io/installed_files.h"
#include "io/printable.h"
#include "platform/dos_files.h"

namespace zeb4::host {

std::optional<std::filesystem::path> choose_container(const HostOptions& options,
                                                      const std::filesystem::path& executable) {
  // With an error code, is_regular_file answers false when the lookup fails instead of throwing
  // filesystem_error.
  std::error_code error;
  if (options.container) {
    if (!std::filesystem::is_regular_file(*options.container, error)) {
      throw platform::HostError("--container " + io::printable_name(options.container->string()) +
                                ": no such file");
    }
    return options.container;
  }
  if (auto here = platform::DosFiles(options.dos_directory).resolve(control::kContainerName))
    return here;
  if (options.dos_directory_given) return std::nullopt;
  const std::filesystem::path installed =
      io::installed_data_folder(executable) / control::kContainerName;
  // The installed path is derived from the executable's, so an empty executable path rules it out.
  if (!executable.empty() && std::filesystem::is_regular_file(installed, error)) return installed;
  return std::nullopt;
}

std::optional<std::filesystem::path> container_path(const HostOptions& options) {
  if (options.container) return options.container;
  return platform::DosFiles(options.dos_directory).resolve(control::kContainerName);
}

}  // namespace zeb4::host
