// The module loader: reads one four-channel module from a file through the
// machine's DOS services into DOS memory blocks, and gives them back. Owns
// the module state and the loader variables of the Music record.
#pragma once

#include <cstdint>

#include "music/module_layout.h"
#include "music/music_state.h"
#include "platform/machine.h"

namespace zeb4::music {

inline constexpr uint16_t kMaxPatterns = 63;      // the pattern block is read in one read
inline constexpr uint16_t kMinStoredSample = 16;  // shorter samples get no storage

void clear_module_state(ModuleState& module);
[[nodiscard]] bool load_module(platform::Machine& pc, Music& music, const char* file_name,
                               uint32_t offset);
void free_module(platform::Machine& pc, Music& music);

}  // namespace zeb4::music
