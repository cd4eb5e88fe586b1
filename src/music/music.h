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

// The loader variables are fields of the Music record: the caller sets
// module_file_offset before load_module and the mix rate (16000 in every
// sound start-up), and reads load_error_flag (1 failed, 0 loaded) after it.
// These accessors remain only for zeb4-tool render, which sets them so today.
uint32_t& module_file_offset(Music& music);
uint16_t load_error_flag(const Music& music);
uint16_t& mix_rate(Music& music);

// Module loader: reads the module at module_file_offset from `file_name`
// through the platform's DOS services into DOS memory blocks.
void load_module(platform::Machine& pc, Music& music, const char* file_name);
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
