// The Program state: the main sequence's control record. Written by the main
// sequence (start-up, song change, closing run) and the Options screen's
// song change; the state is examined only by the dispatch after a sound
// start-up.
#pragma once

#include <cstdint>

namespace zeb4::control {

// The state, and so where the dispatch after a sound start-up continues.
enum class RunState : uint8_t {
  kFirstRun = 1,
  kBackToOptions = 3,  // after a song change
  kClosingRun = 4,
};

inline constexpr uint8_t kFirstSongSlot = 2;
inline constexpr uint8_t kClosingSongSlot = 1;
inline constexpr uint8_t kSongSlots = 7;

struct ProgramState {
  RunState state = RunState::kFirstRun;
  uint8_t song_slot = kFirstSongSlot;  // 1..7
  bool sound_off = false;              // "nosb" on the command line
  uint32_t saved_timer_vector = 0;     // the INT 1Ch vector before the hook
  bool timer_hooked = false;           // the sound is up
  bool container_checked = false;      // the start-up check passed (something may be on screen)
};

}  // namespace zeb4::control
