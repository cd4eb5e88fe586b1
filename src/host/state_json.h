// The machine state a headless `state` command writes, as JSON.
#pragma once

#include <filesystem>
#include <ostream>

#include "platform/machine.h"

namespace zeb4::host {

void write_state_json(std::ostream& out, const platform::Snapshot& s);
// Throws platform::HostError when the file cannot be written.
void write_state_file(const std::filesystem::path& path, const platform::Snapshot& s);

}  // namespace zeb4::host
