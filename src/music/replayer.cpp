#include "music/replayer.h"

#include <algorithm>

#include "music/tables.h"

namespace zeb4::music {

namespace {

constexpr uint8_t kFirstTempo = 32;            // F parameters from here on set the tempo
constexpr uint32_t kResetTicksPerSecond = 50;  // tempo 125
// Ticks per second of a tempo are the high byte of tempo * 103 (50 at 125).
constexpr uint32_t kTempoToTicks = 103;
constexpr uint8_t kMaxBreakRow = kRowsPerPattern - 1;
constexpr int kLastPeriodIndex = static_cast<int>(kPeriodTable.size()) - 1;

uint8_t high_nibble(uint8_t v) {
  return static_cast<uint8_t>(v >> 4);
}
uint8_t low_nibble(uint8_t v) {
  return static_cast<uint8_t>(v & 0x0f);
}

int16_t bound_period(int p) {
  return static_cast<int16_t>(std::clamp<int>(p, kMinPeriod, kMaxPeriod));
}

void set_period(Music& music, Channel& channel, int16_t period) {
  channel.period = period;
  channel.step = step_for(music.tables, period);
}

// --- row tick -------------------------------------------------------------

void arpeggio_setup(Music& music, Channel& channel, uint8_t parameter) {
  // The first entry at or above the channel's pitch; a period below the
  // table's last entry takes that entry, and a note offset past the table
  // its last entry.
  int i = 0;
  while (i < kLastPeriodIndex && kPeriodTable[i] > static_cast<uint16_t>(channel.period)) ++i;
  const int x = std::min(i + high_nibble(parameter), kLastPeriodIndex);
  const int y = std::min(i + low_nibble(parameter), kLastPeriodIndex);
  channel.arpeggio_steps = {step_for(music.tables, kPeriodTable[i]),
                            step_for(music.tables, kPeriodTable[x]),
                            step_for(music.tables, kPeriodTable[y])};
  channel.arpeggio_index = 0;
}

void tone_portamento_setup(Channel& channel, uint8_t parameter) {
  const uint8_t speed = parameter != 0 ? parameter : channel.tone_portamento_speed;
  channel.tone_portamento_speed = speed;
  channel.effect = static_cast<uint16_t>(kTonePortamento << 8 | speed);
}

void vibrato_setup(Channel& channel, uint8_t parameter, bool has_note) {
  uint8_t setting = parameter;
  if (low_nibble(setting) == 0) setting |= low_nibble(channel.vibrato_setting);
  if (high_nibble(setting) == 0) setting |= channel.vibrato_setting & 0xf0;
  channel.vibrato_setting = setting;
  channel.effect = static_cast<uint16_t>(kVibrato << 8 | setting);
  if (has_note) channel.vibrato_position = 0;
}

void sample_offset(Channel& channel, uint8_t parameter) {
  const uint8_t value = parameter != 0 ? parameter : channel.sample_offset_setting;
  channel.sample_offset_setting = value;
  channel.position = static_cast<uint16_t>(value << 8);  // not compared with the length
}

void position_jump(PlayerState& player, uint8_t parameter) {
  player.order_position = parameter;
  player.row_counter = kRowsPerPattern;
}

void set_volume(Channel& channel, uint8_t parameter) {
  channel.volume = std::min(parameter, kMaxVolume);
}

void pattern_break(PlayerState& player, uint8_t parameter) {
  // The two hex digits read as decimal ones (1Ah gives 20); past the last row
  // of a pattern the break takes the last row.
  const int row = low_nibble(parameter) + 10 * high_nibble(parameter);
  player.break_row = static_cast<uint8_t>(std::min(row, int{kMaxBreakRow}));
  player.row_counter = kRowsPerPattern;
}

void set_speed(Music& music, uint8_t parameter) {
  PlayerState& player = music.player;
  if (parameter == 0) return;
  if (parameter < kFirstTempo) {
    player.speed = parameter;
    player.tick_counter = parameter;  // the current row already lasts the new speed
    return;
  }
  player.tempo = parameter;
  // The high byte of the 16-bit product 103 * tempo: 50 for tempo 125.
  player.samples_per_tick = block_length(music.mix_rate, (kTempoToTicks * parameter) >> 8);
}

// --- other ticks ----------------------------------------------------------

void arpeggio(Channel& channel) {
  channel.step = channel.arpeggio_steps[channel.arpeggio_index];
  // The step of the last arpeggio tick stays when the effect ends.
  channel.arpeggio_index = channel.arpeggio_index >= 2 ? 0 : channel.arpeggio_index + 1;
}

void portamento_up(Music& music, Channel& channel, uint8_t parameter) {
  set_period(music, channel,
             static_cast<int16_t>(std::max(channel.period - parameter, int{kMinPeriod})));
}

void portamento_down(Music& music, Channel& channel, uint8_t parameter) {
  set_period(music, channel,
             static_cast<int16_t>(std::min(channel.period + parameter, int{kMaxPeriod})));
}

void tone_portamento(Music& music, Channel& channel, uint8_t speed) {
  if (channel.period == channel.target_period) return;  // not even the step changes
  if (channel.period > channel.target_period) {
    set_period(music, channel,
               static_cast<int16_t>(std::max(channel.period - speed, int{channel.target_period})));
  } else {
    set_period(music, channel,
               static_cast<int16_t>(std::min(channel.period + speed, int{channel.target_period})));
  }
}

void vibrato(Music& music, Channel& channel, uint8_t setting) {
  // The position moves before it is used.
  channel.vibrato_position =
      static_cast<uint8_t>(channel.vibrato_position + 4 * high_nibble(setting));
  int amount = (kVibratoTable[(channel.vibrato_position >> 2) & 31] * low_nibble(setting)) >> 7;
  if (channel.vibrato_position >= 128) amount = -amount;
  // Only the step swings; the channel's period stays.
  channel.step = step_for(music.tables, bound_period(channel.period + amount));
}

void volume_slide(Channel& channel, uint8_t parameter) {
  // Down by the low nibble first, then up by the high one, on every tick.
  int v = std::max(channel.volume - low_nibble(parameter), 0);
  v = std::min(v + high_nibble(parameter), int{kMaxVolume});
  channel.volume = static_cast<uint8_t>(v);
}

}  // namespace

Cell decode_cell(const uint8_t* bytes) {
  return Cell{static_cast<uint16_t>((bytes[0] & 0x0f) << 8 | bytes[1]),
              static_cast<uint8_t>((bytes[0] & 0xf0) | bytes[2] >> 4),
              static_cast<uint8_t>(bytes[2] & 0x0f), bytes[3]};
}

uint16_t block_length(uint32_t mix_rate, uint32_t divisor) {
  const uint32_t n = divisor == 0 ? kMaxBlock : mix_rate / divisor;
  return static_cast<uint16_t>(std::clamp<uint32_t>(n, 1, kMaxBlock));
}

void reset_player(Music& music) {
  music.player = PlayerState{};
  music.player.samples_per_tick = block_length(music.mix_rate, kResetTicksPerSecond);
  music.channels = {};
  build_tables(music.tables, music.mix_rate);
}

void start_row(Music& music, Channel& channel, const Cell& cell) {
  const ModuleState& module = music.module;
  channel.effect = static_cast<uint16_t>(cell.effect_number << 8 | cell.parameter);
  // A sample number past the table leaves the channel's sample as it was.
  if (cell.sample != 0 && cell.sample <= kSampleCount) {
    const size_t s = cell.sample - 1u;
    // Position and fraction stay: a sample number alone switches the sound in place.
    channel.volume = std::min(static_cast<uint8_t>(module.sample_volume[s]), kMaxVolume);
    channel.sample_data = module.sample_data[s];
    channel.length = module.sample_length[s];
    channel.loop_start = module.loop_start[s];
    channel.loop_length = module.loop_length[s];
  }
  const bool has_note = cell.period != 0;
  if (has_note) {
    // A note below the table's pitch range plays, and is approached, at its lowest pitch.
    const auto period = static_cast<int16_t>(std::min(cell.period, kMaxPeriod));
    channel.target_period = period;
    if (cell.effect_number != kTonePortamento) {
      set_period(music, channel, period);
      channel.position = 0;  // the fraction is kept
    }
  }
  if (channel.effect == 0) return;
  switch (cell.effect_number) {
    case kArpeggio:
      arpeggio_setup(music, channel, cell.parameter);
      break;
    case kTonePortamento:
      tone_portamento_setup(channel, cell.parameter);
      break;
    case kVibrato:
      vibrato_setup(channel, cell.parameter, has_note);
      break;
    case kSampleOffset:
      sample_offset(channel, cell.parameter);
      break;
    case kPositionJump:
      position_jump(music.player, cell.parameter);
      break;
    case kSetVolume:
      set_volume(channel, cell.parameter);
      break;
    case kPatternBreak:
      pattern_break(music.player, cell.parameter);
      break;
    case kSetSpeed:
      set_speed(music, cell.parameter);
      break;
    default:
      break;  // 1, 2, 5, 6, A act on the other ticks; 7, 8, E not at all
  }
}

void tick_effects(Music& music, Channel& channel) {
  if (channel.effect == 0) return;
  const auto parameter = static_cast<uint8_t>(channel.effect & 0xff);
  switch (channel.effect >> 8) {
    case kArpeggio:
      arpeggio(channel);
      break;
    case kPortamentoUp:
      portamento_up(music, channel, parameter);
      break;
    case kPortamentoDown:
      portamento_down(music, channel, parameter);
      break;
    case kTonePortamento:
      tone_portamento(music, channel, parameter);
      break;
    case kVibrato:
      vibrato(music, channel, parameter);
      break;
    case kTonePortamentoVolumeSlide:
      volume_slide(channel, parameter);
      tone_portamento(music, channel, channel.tone_portamento_speed);
      break;
    case kVibratoVolumeSlide:
      volume_slide(channel, parameter);
      vibrato(music, channel, channel.vibrato_setting);
      break;
    case kVolumeSlide:
      volume_slide(channel, parameter);
      break;
    default:
      break;  // 7, 8, 9, B, C, D, E, F act at the row tick or not at all
  }
}

void player_tick(Music& music, const MemoryView& memory) {
  PlayerState& player = music.player;
  const ModuleState& module = music.module;
  --player.tick_counter;
  if (player.tick_counter != 0) {
    for (Channel& channel : music.channels) tick_effects(music, channel);
    return;
  }
  player.tick_counter = player.speed;
  if (player.row_counter >= kRowsPerPattern) {
    // The loader bounds the song length to the order table; so does this.
    const auto song_length = std::min<uint32_t>(module.song_length, kOrderCount);
    if (player.order_position >= song_length) {
      player.order_position = module.restart_position;
      // Past the end with no restart: the song stays on its last row for good.
      if (player.order_position >= song_length) return;
    }
    player.row_offset = uint32_t{module.order_table[player.order_position]} * kPatternFileBytes +
                        uint32_t{player.break_row} * kRowBytes;
    player.row_counter = player.break_row;
    player.break_row = 0;
    ++player.order_position;
  }
  ++player.row_counter;
  const uint32_t row = player.row_offset;
  player.row_offset += kRowBytes;
  // A row outside the pattern block (a module state not made by the loader)
  // is read as empty cells.
  const bool inside = !module.pattern_block.is_null() &&
                      row + kRowBytes <= uint32_t{module.pattern_count} * kPatternFileBytes;
  const uint8_t* cells = inside ? memory.bytes(module.pattern_block) + row : nullptr;
  for (size_t n = 0; n < music.channels.size(); ++n) {
    start_row(music, music.channels[n], cells != nullptr ? decode_cell(cells + 4 * n) : Cell{});
  }
}

}  // namespace zeb4::music
