// The software mixer: four channel records into one stream of unsigned 8-bit
// mono samples, a block of samples per tick at a time, with one player tick
// after each block. Owns the mixer state of the Music record.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "music/memory_view.h"
#include "music/music_state.h"

namespace zeb4::music {

inline constexpr uint8_t kSilence = 0x80;

void reset_mixer(Music& music);

// Adds the channel's next n output samples into `out` (fewer when a one-shot
// sample ends) and stores the advanced position back. `sample` is the host
// address of the channel's sample data, or null when it has none.
void mix_channel(Channel& channel, const Tables& tables, const uint8_t* sample, uint8_t* out,
                 uint16_t n);

// Mixes one block of n samples of all four channels: the same bytes as
// silence followed by mix_channel for channels 1 to 4, in one scalar pass.
// `samples` holds each channel's sample address (null when it has none).
void mix_block(std::array<Channel, kChannelCount>& channels, const Tables& tables,
               const std::array<const uint8_t*, kChannelCount>& samples, uint8_t* out, uint16_t n);

// The mix passes this processor runs, fastest first; the scalar pass, the
// reference that the others are tested against, is always the last. The
// vector passes compute the volume table's entries rather than read them,
// so they give the scalar pass's bytes for the tables build_tables makes.
std::span<const MixPass> mix_passes();
// The name of the pass that `pass` runs as ("avx512", "scalar", ...).
const char* mix_pass_name(MixPass pass);

// mix_block through the given pass: the same bytes and positions whichever
// it is. A pass this processor cannot run gives way to the scalar one.
void mix_block(MixPass pass, std::array<Channel, kChannelCount>& channels, const Tables& tables,
               const std::array<const uint8_t*, kChannelCount>& samples, uint8_t* out, uint16_t n);

// Writes the next `count` output samples, through the mixer's pass.
void fill_output(Music& music, const MemoryView& memory, uint8_t* destination, uint32_t count);

}  // namespace zeb4::music
