// The main sequence: start-up, the sound start-up and shut-down with the
// timer-tick hook, the state dispatch, the restart, the first and the closing
// run, and the exits. Owns the Program state's transitions.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeb4::platform {
class Machine;
}

namespace zeb4::control {

struct Magazine;

inline constexpr uint16_t kMixRate = 16000;
extern const std::string_view kModuleErrorMessage;

// The whole magazine from start-up to its exit; returns the exit status. A
// container read that fails anywhere below ends here, in the container
// failure exit.
int run(Magazine& m);

// The program's memory block shrinks to what it occupies, so that the module
// loader can have the rest of conventional memory. Offline players of the
// music engine (zeb4-tool render, tests) start their machine the same way.
void shrink_memory(platform::Machine& pc);

// Mouse reset, Program state, memory shrink, command line, container check.
void start_up(Magazine& m);
// Detect card, module of the song slot, mix rate, start output, timer hook
// (all but the mix rate only with sound on).
void sound_start_up(Magazine& m);
// Timer hook removed, output stopped, module freed (only while sound is up).
void sound_shut_down(Magazine& m);
// The Options screen's song change: shut-down, new slot, state 3, sound
// start-up. The caller, the Options screen, is the state 3 dispatch target
// and continues with its display step.
void song_change(Magazine& m, uint8_t new_slot);

}  // namespace zeb4::control
