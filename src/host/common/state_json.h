// The machine state a headless `state` command writes, as JSON.
#pragma once

#include <filesystem>
#include <ostream>

#include "io/files.h"
#include "platform/machine.h"

namespace zeb4::host {

void write_state_json(std::ostream& out, const platform::Snapshot& s);
// Writes through a temporary renamed over path once the whole state is on
// disk; an output the rules refuse is not written. Throws platform::HostError
// when the file cannot be written.
void write_state_file(const std::filesystem::path& path, const platform::Snapshot& s,
                      const io::OutputRules& rules = {});
// The same into an output that is moved into place later (written, closed,
// not renamed).
void write_state_file(io::OutputFile& file, const platform::Snapshot& s);

}  // namespace zeb4::host
