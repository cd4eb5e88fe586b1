// The music subsystem's entry points as the main sequence and zeb4-tool use
// them. The subsystem's records (module state, player state, channel records,
// mixer, tables, sound output) live in one Music object owned by the caller;
// a fresh Music starts the subsystem afresh.
//
// This header is the contract between the music subsystem and its callers;
// music/ fills in the Music record in music/music_state.h.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace zeb4::music {

struct Music;  // defined in music/music_state.h

// The mix rate is a field of the Music record, which the caller sets (16000
// in every sound start-up); this accessor is for zeb4-tool render.
uint16_t& mix_rate(Music& music);

// Module loader: reads the module that starts `offset` bytes into
// `file_name` through the platform's DOS services into DOS memory blocks.
// False when it could not be read whole.
[[nodiscard]] bool load_module(platform::Machine& pc, Music& music, const char* file_name,
                               uint32_t offset);
void free_module(platform::Machine& pc, Music& music);

// Sound Blaster output. detect_card ends the program through DOS (with the
// card message) when no card answers.
void detect_card(platform::Machine& pc, Music& music);
void start_output(platform::Machine& pc, Music& music);
void stop_output(platform::Machine& pc, Music& music);
// Called by the main sequence's timer-tick handler on every INT 1Ch.
void refill(platform::Machine& pc, Music& music);

// Replayer and mixer, also used for offline rendering. fill_output writes the
// next `count` output samples; sample bytes are read from the machine's memory.
void reset_player(Music& music);
void reset_mixer(Music& music);
void fill_output(platform::Machine& pc, Music& music, uint8_t* destination, uint16_t count);

}  // namespace zeb4::music
