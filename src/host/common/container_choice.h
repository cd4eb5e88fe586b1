// Which container the magazine opens: the file given with --container,
// whatever its name; else ZEB-4.EXE in the DOS folder (the current one or
// --dir); else, when no folder was named, the default magazine installed
// beside the program (share/zeb4/ZEB-4.EXE).
#pragma once

#include <filesystem>
#include <optional>

#include "host/common/options.h"

namespace zeb4::host {

// None when there is no container anywhere: the magazine then says so itself.
// Throws platform::HostError when --container names no regular file.
std::optional<std::filesystem::path> choose_container(const HostOptions& options,
                                                      const std::filesystem::path& executable);

// The container the magazine will open once `options.container` holds the
// choice above: that file, or ZEB-4.EXE in the DOS folder, if there is one.
std::optional<std::filesystem::path> container_path(const HostOptions& options);

}  // namespace zeb4::host
