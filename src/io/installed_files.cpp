/*
 * Follows the /proc/self/exe link to the running program and climbs two folders from it; an empty
 * path means failure in both functions.
 */
#include "io/installed_files.h"

#include <system_error>

namespace zeb4::io {

std::filesystem::path own_executable() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

std::filesystem::path installed_data_folder(const std::filesystem::path& executable) {
  if (executable.empty()) return {};
  // /opt/bin/zeb4 gives /opt/share/zeb4.
  return (executable.parent_path().parent_path() / kInstalledDataFolder).lexically_normal();
}

}  // namespace zeb4::io
