// The Music record: every piece of state the music subsystem keeps for a run
// (module, player, channels, mixer, tables, sound output). One object, owned
// by the caller of music.h; a fresh Music starts the subsystem afresh.
//
// Who writes what: the loader the module state; the replayer the player
// state and the channel records (the mixer only their position and
// fraction); reset player the tables; the mixer its block; the sound output
// its own record. The main sequence sets the mix rate at each sound
// start-up; it lasts, since the replayer reads it at every tempo change.
#pragma once

#include <array>
#include <cstdint>

#include "music/module_layout.h"
#include "platform/types.h"

namespace zeb4::music {

inline constexpr int kChannelCount = 4;
inline constexpr uint16_t kMaxPeriod = 856;  // first period table entry
inline constexpr uint16_t kMinPeriod = 113;  // last period table entry
inline constexpr uint8_t kMaxVolume = 64;
inline constexpr uint8_t kNoRestart = 127;
inline constexpr uint16_t kMixBufferBytes = 4096;
inline constexpr uint16_t kDefaultMixRate = 16000;

// The loaded module. All zero while no module is loaded.
struct ModuleState {
  uint32_t file_offset = 0;  // where the module last asked for starts in its file
  uint8_t song_length = 0;
  uint8_t restart_position = 0;
  std::array<uint8_t, kOrderCount> order_table{};
  platform::FarPtr pattern_block{};
  uint16_t pattern_count = 0;  // patterns held in the pattern block
  // The sample table, indexed by sample number - 1.
  std::array<platform::FarPtr, kSampleCount> sample_data{};
  std::array<uint16_t, kSampleCount> sample_length{};
  std::array<uint16_t, kSampleCount> loop_start{};
  std::array<uint16_t, kSampleCount> loop_length{};
  std::array<uint16_t, kSampleCount> sample_volume{};

  friend bool operator==(const ModuleState&, const ModuleState&) = default;
};

// The playing state of one channel. The mixer reads sample_data .. step and
// writes position and fraction; everything else is the replayer's.
struct Channel {
  platform::FarPtr sample_data{};
  uint16_t position = 0;
  uint16_t length = 0;
  uint16_t loop_start = 0;
  uint16_t loop_length = 0;
  uint8_t volume = 0;
  uint8_t fraction = 0;
  int16_t period = 0;
  uint16_t step = 0;
  uint16_t effect = 0;  // effect number * 256 + parameter
  int16_t target_period = 0;
  uint8_t tone_portamento_speed = 0;
  uint8_t vibrato_position = 0;
  uint8_t vibrato_setting = 0;
  uint8_t sample_offset_setting = 0;
  std::array<uint16_t, 3> arpeggio_steps{};
  uint16_t arpeggio_index = 0;

  friend bool operator==(const Channel&, const Channel&) = default;
};

struct PlayerState {
  uint8_t order_position = 0;
  uint8_t speed = 6;
  uint8_t tick_counter = 6;
  uint8_t tempo = 125;
  uint8_t row_counter = 64;
  uint8_t break_row = 0;
  uint16_t samples_per_tick = 320;
  uint32_t row_offset = 0;  // the row pointer, as a byte offset into the pattern block

  friend bool operator==(const PlayerState&, const PlayerState&) = default;
};

// Built from the mix rate by every reset player.
struct Tables {
  std::array<uint16_t, kMaxPeriod + 1> step{};
  std::array<int8_t, (kMaxVolume + 1) * 256> volume{};
};

// The implementations of the mixing loop. Every one gives the same bytes;
// they differ only in the processor units they use.
enum class MixPass : uint8_t { kFastest, kScalar, kSsse3, kAvx2, kAvx512, kNeon };

struct Mixer {
  std::array<uint8_t, kMixBufferBytes> buffer{};
  uint16_t cursor = 0;
  uint16_t samples_left = 0;
  MixPass pass = MixPass::kFastest;  // the fastest this processor runs
};

struct SoundOutput {
  uint16_t base_port = 0;
  uint16_t card_irq = 0;
  uint16_t half_to_fill = 0;
  uint32_t saved_card_vector = 0;
  uint32_t saved_timer_vector = 0;
  uint8_t saved_mask = 0;
  bool dsp_playing = false;  // the DSP took its start commands
  // Where the 4096-byte reserved area lies; null means the start of the
  // program image. Tests move it to try the 64 KB rule.
  platform::FarPtr reserved_area{};
  platform::FarPtr ring{};  // the 2048-byte ring inside the reserved area
  // Native handlers, installed once per Music and machine and reused.
  const void* handlers_machine = nullptr;
  platform::FarPtr card_handler{};
  std::array<platform::FarPtr, 4> probe_handlers{};
};

struct Music {
  uint16_t mix_rate = kDefaultMixRate;
  ModuleState module{};
  PlayerState player{};
  std::array<Channel, kChannelCount> channels{};
  Tables tables{};
  Mixer mixer{};
  SoundOutput output{};
};

}  // namespace zeb4::music
