#include "music/mixer.h"

#include <algorithm>
#include <cstring>

#include "music/replayer.h"

namespace zeb4::music {

namespace {

constexpr uint16_t kOneShotLoopLength = 2;  // loop lengths up to this play once

}  // namespace

void reset_mixer(Music& music) {
  music.mixer.cursor = 0;
  music.mixer.samples_left = 0;
}

void mix_channel(Channel& channel, const Tables& tables, const uint8_t* sample, uint8_t* out,
                 uint16_t n) {
  // A channel without storage reads nothing, adds nothing and stays where it is.
  if (sample == nullptr) return;
  const int8_t* row = &tables.volume[size_t{std::min(channel.volume, kMaxVolume)} << 8];
  const uint16_t w = channel.step >> 8;
  const auto f = static_cast<uint8_t>(channel.step & 0xff);
  uint16_t position = channel.position;
  uint8_t fraction = channel.fraction;

  const auto advance = [&] {
    const unsigned sum = unsigned{fraction} + f;
    fraction = static_cast<uint8_t>(sum);
    position = static_cast<uint16_t>(position + w + (sum >> 8));  // modulo 65536
  };

  const auto play_once = [&] {
    for (uint16_t i = 0; i < n; ++i) {
      if (position >= channel.length) break;  // ended: nothing for the rest of the block
      out[i] = static_cast<uint8_t>(out[i] + row[sample[position]]);  // modulo 256
      advance();
    }
  };

  if (channel.loop_length <= kOneShotLoopLength) {
    play_once();
  } else {
    // A loop that ends past the sample's bytes is cut to them; a loop that
    // lies wholly outside them leaves a sample that plays once.
    const uint32_t loop_start = channel.loop_start;
    const uint32_t loop_end = std::min<uint32_t>(loop_start + channel.loop_length, channel.length);
    if (loop_end <= loop_start) {
      play_once();
    } else {
      const uint32_t loop_length = loop_end - loop_start;
      for (uint16_t i = 0; i < n; ++i) {
        if (position >= loop_end) {
          position = static_cast<uint16_t>(position - loop_length);
          // Further out than one loop length (a sample offset, a step longer
          // than the loop): back into the loop by whole loop lengths.
          if (position >= loop_end) {
            position = static_cast<uint16_t>(loop_start + (position - loop_start) % loop_length);
          }
        }
        out[i] = static_cast<uint8_t>(out[i] + row[sample[position]]);
        advance();
      }
    }
  }
  channel.position = position;
  channel.fraction = fraction;
}

void fill_output(Music& music, const MemoryView& memory, uint8_t* destination, uint32_t count) {
  Mixer& mixer = music.mixer;
  while (count > 0) {
    if (mixer.samples_left == 0) {
      const uint16_t n = std::clamp<uint16_t>(music.player.samples_per_tick, 1, kMaxBlock);
      mixer.cursor = 0;
      mixer.samples_left = n;
      std::memset(mixer.buffer.data(), kSilence, n);
      for (Channel& channel : music.channels) {
        const uint8_t* sample =
            channel.sample_data.is_null() ? nullptr : memory.bytes(channel.sample_data);
        mix_channel(channel, music.tables, sample, mixer.buffer.data(), n);
      }
      player_tick(music, memory);  // a new block length applies to the next block
    }
    const uint16_t k = static_cast<uint16_t>(std::min<uint32_t>(mixer.samples_left, count));
    std::memcpy(destination, mixer.buffer.data() + mixer.cursor, k);
    destination += k;
    mixer.cursor = static_cast<uint16_t>(mixer.cursor + k);
    mixer.samples_left = static_cast<uint16_t>(mixer.samples_left - k);
    count -= k;
  }
}

}  // namespace zeb4::music
