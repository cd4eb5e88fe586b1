#include "music/mixer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "music/mix_runs.h"
#include "music/replayer.h"
#include "music/tables.h"
#include "platform/vector_level.h"

namespace zeb4::music {

namespace {

constexpr uint16_t kOneShotLoopLength = 2;    // loop lengths up to this play once
constexpr uint32_t kPositionMask = 0xffffff;  // 16-bit position, 8-bit fraction

}  // namespace

void reset_mixer(Music& music) {
  music.mixer.cursor = 0;
  music.mixer.samples_left = 0;
}

namespace {

// mix_channel with the run it adds: the scalar reference or a vector pass.
void mix_channel_runs(Channel& channel, const Tables& tables, const uint8_t* sample, uint8_t* out,
                      uint16_t n, AddRun add_run) {
  // A channel without storage reads nothing, adds nothing and stays where it is.
  if (sample == nullptr) return;
  Run run;
  run.sample = sample;
  run.bytes = channel.length;
  run.volume = std::min(channel.volume, kMaxVolume);
  run.row = &tables.volume[size_t{run.volume} << 8];
  run.step = channel.step;
  // Position and fraction as one 16.8 number; the step adds to it with the
  // fraction's carry, and the position wraps at 65536 as a 16-bit one does.
  uint32_t at = uint32_t{channel.position} << 8 | channel.fraction;
  const uint32_t step = channel.step;
  uint16_t i = 0;

  // Mixes from `i` up to the first sample whose position reaches `limit`
  // (at most to the block's end): the stretch needs no test per sample.
  const auto mix_below = [&](uint32_t limit) {
    uint32_t k = n - i;
    if (step != 0) k = std::min(k, (limit - at + step - 1) / step);
    run.at = at;
    add_run(out + i, k, run);
    at = (at + k * step) & kPositionMask;
    i = static_cast<uint16_t>(i + k);
  };

  const uint32_t length = uint32_t{channel.length} << 8;
  // A loop that ends past the sample's bytes is cut to them; a loop that lies
  // wholly outside them leaves a sample that plays once.
  const uint32_t loop_start = channel.loop_start;
  const uint32_t loop_end = std::min<uint32_t>(loop_start + channel.loop_length, channel.length);
  if (channel.loop_length <= kOneShotLoopLength || loop_end <= loop_start) {
    // Ended: nothing for the rest of the block, nor for later ones.
    while (i < n && at < length) mix_below(length);
  } else {
    const uint32_t loop_length = loop_end - loop_start;
    while (i < n) {
      if (at >= loop_end << 8) {
        at -= loop_length << 8;
        // Further out than one loop length (a sample offset, a step longer
        // than the loop): back into the loop by whole loop lengths.
        if (at >= loop_end << 8) {
          at = (loop_start + ((at >> 8) - loop_start) % loop_length) << 8 | (at & 0xff);
        }
      }
      mix_below(loop_end << 8);
    }
  }
  channel.position = static_cast<uint16_t>(at >> 8);
  channel.fraction = static_cast<uint8_t>(at);
}

}  // namespace

void add_run_scalar(uint8_t* out, uint32_t count, const Run& run) {
  // Copies: a store through `out` may alias the record, which would make
  // every sample reload it.
  const uint8_t* const sample = run.sample;
  const int8_t* const row = run.row;
  const uint32_t step = run.step;
  uint32_t at = run.at;
  for (uint32_t j = 0; j < count; ++j, at += step)
    out[j] = static_cast<uint8_t>(out[j] + row[sample[at >> 8]]);  // modulo 256
}

void mix_channel(Channel& channel, const Tables& tables, const uint8_t* sample, uint8_t* out,
                 uint16_t n) {
  mix_channel_runs(channel, tables, sample, out, n, add_run_scalar);
}

namespace {

// One channel as the block mixer carries it: its position as a 16.8 number
// and the position at which its next end or loop test falls due.
struct Voice {
  Channel* channel = nullptr;
  const uint8_t* sample = nullptr;
  const int8_t* row = nullptr;
  uint32_t at = 0;
  uint32_t step = 0;
  uint32_t limit = 0;        // length (one-shot) or loop end, as a 16.8 number
  uint32_t loop_start = 0;   // bytes
  uint32_t loop_length = 0;  // bytes; 0 for a one-shot sample
  uint32_t left = 0;         // samples before `limit` is reached
};

constexpr uint32_t kUnbounded = UINT32_MAX;

uint32_t samples_below_limit(const Voice& v) {
  return v.step == 0 ? kUnbounded : (v.limit - v.at + v.step - 1) / v.step;
}

// The test each channel makes before a sample byte is read: false when a
// one-shot sample has ended.
bool ready(Voice& v) {
  if (v.at < v.limit) return true;
  if (v.loop_length == 0) return false;
  v.at -= v.loop_length << 8;
  if (v.at >= v.limit) {
    v.at = (v.loop_start + ((v.at >> 8) - v.loop_start) % v.loop_length) << 8 | (v.at & 0xff);
  }
  return true;
}

// One pass over the stretch [0, count) of the block, in which none of the
// channels reaches a test: one table entry per channel and output sample,
// added modulo 256 to silence (the first pass) or to what earlier passes
// left. Two channels a pass keep everything in registers.
template <int kVoices, bool kFirstPass>
void mix_pass(uint8_t* out, uint32_t count, Voice* const* voices) {
  const uint8_t* sample[kVoices];
  const int8_t* row[kVoices];
  uint32_t at[kVoices];
  uint32_t step[kVoices];
  for (int c = 0; c < kVoices; ++c) {
    sample[c] = voices[c]->sample;
    row[c] = voices[c]->row;
    at[c] = voices[c]->at;
    step[c] = voices[c]->step;
  }
#pragma GCC unroll 4
  for (uint32_t j = 0; j < count; ++j) {
    unsigned sum = kFirstPass ? kSilence : out[j];
    for (int c = 0; c < kVoices; ++c) {
      sum += static_cast<unsigned>(row[c][sample[c][at[c] >> 8]]);
      at[c] += step[c];
    }
    out[j] = static_cast<uint8_t>(sum);
  }
  for (int c = 0; c < kVoices; ++c) voices[c]->at = at[c] & kPositionMask;
}

void mix_stretch(int voices, uint8_t* out, uint32_t count, Voice* const* active) {
  switch (voices) {
    case 1:
      mix_pass<1, true>(out, count, active);
      break;
    case 2:
      mix_pass<2, true>(out, count, active);
      break;
    case 3:
      mix_pass<2, true>(out, count, active);
      mix_pass<1, false>(out, count, active + 2);
      break;
    default:
      mix_pass<2, true>(out, count, active);
      mix_pass<2, false>(out, count, active + 2);
      break;
  }
}

// Where a channel's next test falls due: its loop's end, or for a sample
// that plays once (loop length 0) its length.
void set_bounds(Voice& v, const Channel& ch) {
  // A loop that ends past the sample's bytes is cut to them; a loop that lies
  // wholly outside them leaves a sample that plays once.
  const uint32_t loop_end = std::min<uint32_t>(uint32_t{ch.loop_start} + ch.loop_length, ch.length);
  if (ch.loop_length <= kOneShotLoopLength || loop_end <= ch.loop_start) {
    v.limit = uint32_t{ch.length} << 8;
  } else {
    v.limit = loop_end << 8;
    v.loop_start = ch.loop_start;
    v.loop_length = loop_end - ch.loop_start;
  }
}

#if defined(__x86_64__)

// A channel's voice at the start of a block, before its first test.
void start_voice(Voice& v, Channel& ch, const uint8_t* sample) {
  v.channel = &ch;
  v.sample = sample;
  v.step = ch.step;
  v.at = uint32_t{ch.position} << 8 | ch.fraction;
  set_bounds(v, ch);
}

// The position a block of n samples leaves a ready voice at: after the last
// sample read, plus its step, not yet brought back into the loop.
uint32_t position_after(const Voice& v, uint32_t n) {
  if (v.loop_length == 0) {
    const uint32_t read = std::min(n, samples_below_limit(v));
    return (v.at + read * v.step) & kPositionMask;
  }
  Voice last = v;
  last.at = v.at + (n - 1) * v.step;
  ready(last);
  return (last.at + v.step) & kPositionMask;
}

constexpr uint32_t kLaneHalf = 16, kLaneWindow = 32, kLaneGroup = 2 * kLaneHalf;
// A channel whose block reaches a loop's end or its sample's end is read from
// a copy of its bytes as it plays them: the loop laid out again after its
// end, zeros after a one-shot sample's end (their volume table entry is
// zero, the same as adding nothing). Blocks up to about 1300 samples at one
// byte a sample fit; a longer one mixes that channel by runs.
constexpr uint32_t kViewBytes = 1344;
using View = std::array<uint8_t, kViewBytes>;

// The bytes a ready voice reads at positions from `first` up to `end`.
void lay_out_view(const Voice& v, uint8_t* view, uint32_t first, uint32_t end) {
  const uint32_t limit = v.limit >> 8;
  uint32_t q = std::min(end, limit);
  std::memcpy(view, v.sample + first, q - first);
  if (v.loop_length == 0) {
    std::memset(view + (q - first), 0, end - q);
    return;
  }
  for (uint32_t r = (q - v.loop_start) % v.loop_length; q < end; r = 0) {
    const uint32_t k = std::min(v.loop_length - r, end - q);
    std::memcpy(view + (q - first), v.sample + v.loop_start + r, k);
    q += k;
  }
}

bool lanes_runnable() {
  static const bool runs =
      platform::processor_runs(platform::VectorLevel::kAvx2) && __builtin_cpu_supports("bmi2");
  return runs;
}

enum class Taken { kNothing, kLane, kRuns };

// take_lane for a block that reaches the end of the channel's loop or
// sample, or whose windows would: its bytes laid out in `view`.
[[gnu::noinline]] Taken take_lane_to_an_end(Channel& ch, const uint8_t* sample, uint16_t n,
                                            Lane& lane, View& view) {
  Voice v;
  start_voice(v, ch, sample);
  if (!ready(v)) return Taken::kNothing;
  const uint32_t first = v.at >> 8;
  const uint32_t end = ((v.at + (n - kLaneHalf) * v.step) >> 8) + kLaneWindow;
  if (lane.volume != 0) {
    if (end - first > kViewBytes) return Taken::kRuns;
    lay_out_view(v, view.data(), first, end);
    lane.bytes = view.data();
    lane.at = v.at & kFractionMax;
  }
  const uint32_t after = position_after(v, n);
  ch.position = static_cast<uint16_t>(after >> 8);
  ch.fraction = static_cast<uint8_t>(after);
  return lane.volume != 0 ? Taken::kLane : Taken::kNothing;
}

// Sets up the lane of one channel with a sample for a block of n samples and
// advances its position past the block; or says that it adds nothing (ended,
// or at volume 0: then it only advances) or that it goes by runs.
// `before_last` is n - 1.
inline Taken take_lane(Channel& ch, const uint8_t* sample, uint16_t n, uint32_t before_last,
                       Lane& lane, View& view) {
  const uint32_t step = ch.step;
  if (step > kMaxLaneStep) return Taken::kRuns;
  lane.step = step;
  lane.volume = std::min(ch.volume, kMaxVolume);
  Voice bounds;
  set_bounds(bounds, ch);
  const uint32_t limit = bounds.limit;
  const uint32_t at = uint32_t{ch.position} << 8 | ch.fraction;
  const uint32_t last = at + before_last * step;
  // Most blocks read their bytes straight from the sample.
  if (last >= limit || ((last - (kLaneHalf - 1) * step) >> 8) + kLaneWindow > ch.length)
    return take_lane_to_an_end(ch, sample, n, lane, view);
  lane.bytes = sample;
  lane.at = at;
  const uint32_t after = (last + step) & kPositionMask;
  ch.position = static_cast<uint16_t>(after >> 8);
  ch.fraction = static_cast<uint8_t>(after);
  return lane.volume != 0 ? Taken::kLane : Taken::kNothing;
}

// mix_block through the block pass: the channels it can take in one pass,
// the others (steps past about two bytes a sample, long blocks that reach an
// end) added after them by runs.
void mix_block_in_lanes(std::array<Channel, kChannelCount>& channels, const Tables& tables,
                        const std::array<const uint8_t*, kChannelCount>& samples, uint8_t* out,
                        uint16_t n, AddRun add_run) {
  std::array<Lane, kChannelCount> lanes;
  std::array<View, kChannelCount> views;
  unsigned taken = 0, narrow = 0, by_runs = 0;  // bit c for channel c
  const uint32_t before_last = n - 1u;
#pragma GCC unroll 4
  for (size_t c = 0; c < kChannelCount; ++c) {
    if (samples[c] == nullptr) continue;  // reads nothing, adds nothing
    switch (take_lane(channels[c], samples[c], n, before_last, lanes[c], views[c])) {
      case Taken::kNothing:
        break;
      case Taken::kLane:
        taken |= 1u << c;
        narrow |= unsigned{lanes[c].step <= kMaxNarrowStep} << c;
        break;
      case Taken::kRuns:
        by_runs |= 1u << c;
        break;
    }
  }
  if (taken != 0)
    mix_lanes_avx2(out, n, lanes.data(), taken, narrow, kSilence);
  else
    std::memset(out, kSilence, n);
  for (size_t c = 0; by_runs != 0; ++c, by_runs >>= 1)
    if (by_runs & 1) mix_channel_runs(channels[c], tables, samples[c], out, n, add_run);
}

#endif

}  // namespace

void mix_block(std::array<Channel, kChannelCount>& channels, const Tables& tables,
               const std::array<const uint8_t*, kChannelCount>& samples, uint8_t* out, uint16_t n) {
  std::array<Voice, kChannelCount> voices{};
  std::array<Voice*, kChannelCount> active{};
  int count = 0;
  for (size_t c = 0; c < kChannelCount; ++c) {
    Channel& ch = channels[c];
    Voice& v = voices[c];
    v.channel = &ch;
    v.at = uint32_t{ch.position} << 8 | ch.fraction;
    if (samples[c] == nullptr) continue;  // reads nothing, adds nothing
    v.sample = samples[c];
    v.row = &tables.volume[size_t{std::min(ch.volume, kMaxVolume)} << 8];
    v.step = ch.step;
    set_bounds(v, ch);
    if (!ready(v)) continue;
    v.left = samples_below_limit(v);
    active[static_cast<size_t>(count++)] = &v;
  }

  uint32_t i = 0;
  while (i < n && count > 0) {
    uint32_t stretch = n - i;
    for (int c = 0; c < count; ++c)
      stretch = std::min(stretch, active[static_cast<size_t>(c)]->left);
    mix_stretch(count, out + i, stretch, active.data());
    i += stretch;
    // Channels whose test falls due make it before their next byte (not at the
    // block's end: the position stays as it is until then); an ended one
    // drops out.
    int kept = 0;
    for (int c = 0; c < count; ++c) {
      Voice& v = *active[static_cast<size_t>(c)];
      if (v.left != kUnbounded) v.left -= stretch;
      if (v.left == 0 && i < n) {
        if (!ready(v)) continue;
        v.left = samples_below_limit(v);
      }
      active[static_cast<size_t>(kept++)] = &v;
    }
    count = kept;
  }
  if (i < n) std::memset(out + i, kSilence, n - i);
  for (Voice& v : voices) {
    v.channel->position = static_cast<uint16_t>(v.at >> 8);
    v.channel->fraction = static_cast<uint8_t>(v.at);
  }
}

namespace {

struct PassEntry {
  MixPass pass;
  const char* name;
  AddRun add_run;
  platform::VectorLevel level;  // the unit it needs
};

// Fastest first.
constexpr PassEntry kPasses[] = {
#if defined(__x86_64__)
    {MixPass::kAvx512, "avx512", add_run_avx512, platform::VectorLevel::kAvx512},
    {MixPass::kAvx2, "avx2", add_run_avx2, platform::VectorLevel::kAvx2},
    {MixPass::kSsse3, "ssse3", add_run_ssse3, platform::VectorLevel::kSsse3},
#endif
#if defined(__aarch64__)
    {MixPass::kNeon, "neon", add_run_neon, platform::VectorLevel::kNeon},
#endif
    {MixPass::kScalar, "scalar", add_run_scalar, platform::VectorLevel::kScalar},
};

#ifndef NDEBUG
// A vector pass computes the volume table's entries rather than loading them:
// every entry it computes must be the table's. Byte b at position b, played
// at step 1.0 into zeros, gives the entry for b.
void check_against_table(const PassEntry& p) {
  Tables tables;
  build_tables(tables, kDefaultMixRate);
  std::array<uint8_t, 256> bytes{};
  for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<uint8_t>(b);
  for (uint8_t v = 0; v <= kMaxVolume; ++v) {
    std::array<uint8_t, 256> out{};
    Run run;
    run.sample = bytes.data();
    run.bytes = bytes.size();
    run.volume = v;
    run.row = &tables.volume[size_t{v} << 8];
    run.step = 0x100;
    p.add_run(out.data(), static_cast<uint32_t>(out.size()), run);
    for (size_t b = 0; b < out.size(); ++b) {
      if (out[b] != static_cast<uint8_t>(run.row[b])) {
        std::fprintf(stderr, "mixer: the %s pass computes %d for byte %zu at volume %d, not %d\n",
                     p.name, static_cast<int8_t>(out[b]), b, v, run.row[b]);
        std::abort();
      }
    }
  }
}
#endif

const std::vector<MixPass>& runnable_passes() {
  static const std::vector<MixPass> passes = [] {
    std::vector<MixPass> v;
    for (const PassEntry& p : kPasses) {
      if (!platform::processor_runs(p.level)) continue;
#ifndef NDEBUG
      check_against_table(p);
#endif
      v.push_back(p.pass);
    }
    return v;
  }();
  return passes;
}

// The pass that `pass` runs as: for kFastest the fastest within the vector
// level (ZEB4_VECTOR may cap it), the scalar one for a pass this processor
// cannot run.
const PassEntry& entry_for(MixPass pass);

// What kFastest runs as, decided once: fill_output asks for every block.
const PassEntry& fastest_entry() {
  static const PassEntry& fastest = entry_for(MixPass::kFastest);
  return fastest;
}

const PassEntry& entry_for(MixPass pass) {
  const auto& runnable = runnable_passes();
  if (pass == MixPass::kFastest) {
    pass = MixPass::kScalar;
    for (const PassEntry& p : kPasses) {
      if (p.level <= platform::vector_level() &&
          std::find(runnable.begin(), runnable.end(), p.pass) != runnable.end()) {
        pass = p.pass;
        break;
      }
    }
  }
  if (std::find(runnable.begin(), runnable.end(), pass) != runnable.end()) {
    for (const PassEntry& p : kPasses)
      if (p.pass == pass) return p;
  }
  return kPasses[std::size(kPasses) - 1];
}

}  // namespace

std::span<const MixPass> mix_passes() {
  return runnable_passes();
}

const char* mix_pass_name(MixPass pass) {
  return entry_for(pass).name;
}

namespace {

// mix_block through the scalar pass, or channel after channel through the
// entry's runs.
[[gnu::noinline]] void mix_block_by_runs(const PassEntry& p,
                                         std::array<Channel, kChannelCount>& channels,
                                         const Tables& tables,
                                         const std::array<const uint8_t*, kChannelCount>& samples,
                                         uint8_t* out, uint16_t n) {
  if (p.pass == MixPass::kScalar) {
    mix_block(channels, tables, samples, out, n);
    return;
  }
  // Channel after channel: the sum modulo 256 does not depend on the order.
  std::memset(out, kSilence, n);
  for (size_t c = 0; c < kChannelCount; ++c)
    mix_channel_runs(channels[c], tables, samples[c], out, n, p.add_run);
}

// A pass as a block is mixed through it: its entry, and whether it mixes
// all channels at once (the AVX2 block pass, which an AVX-512 processor runs
// faster than its own pass channel by channel; the entry's runs take the
// channels the block pass leaves).
struct Resolved {
  const PassEntry& entry;
  bool in_lanes;
};

Resolved resolve(MixPass pass) {
  const PassEntry& p = pass == MixPass::kFastest ? fastest_entry() : entry_for(pass);
#if defined(__x86_64__)
  return {p, (p.pass == MixPass::kAvx2 || p.pass == MixPass::kAvx512) && lanes_runnable()};
#else
  return {p, false};
#endif
}

void mix_block_through(Resolved pass, std::array<Channel, kChannelCount>& channels,
                       const Tables& tables,
                       const std::array<const uint8_t*, kChannelCount>& samples, uint8_t* out,
                       uint16_t n) {
#if defined(__x86_64__)
  if (pass.in_lanes && n >= kLaneGroup)
    return mix_block_in_lanes(channels, tables, samples, out, n, pass.entry.add_run);
#endif
  mix_block_by_runs(pass.entry, channels, tables, samples, out, n);
}

}  // namespace

void mix_block(MixPass pass, std::array<Channel, kChannelCount>& channels, const Tables& tables,
               const std::array<const uint8_t*, kChannelCount>& samples, uint8_t* out, uint16_t n) {
  mix_block_through(resolve(pass), channels, tables, samples, out, n);
}

void fill_output(Music& music, const MemoryView& memory, uint8_t* destination, uint32_t count) {
  Mixer& mixer = music.mixer;
  const Resolved pass = resolve(mixer.pass);
  while (count > 0) {
    if (mixer.samples_left == 0) {
      const uint16_t n = std::clamp<uint16_t>(music.player.samples_per_tick, 1, kMaxBlock);
      std::array<const uint8_t*, kChannelCount> samples{};
      for (size_t c = 0; c < kChannelCount; ++c) {
        const platform::FarPtr data = music.channels[c].sample_data;
        samples[c] = data.is_null() ? nullptr : memory.bytes(data);
      }
      // A block the request takes whole is mixed in its place.
      const bool whole = count >= n;
      mix_block_through(pass, music.channels, music.tables, samples,
                        whole ? destination : mixer.buffer.data(), n);
      player_tick(music, memory);  // a new block length applies to the next block
      if (whole) {
        destination += n;
        count -= n;
        continue;
      }
      mixer.cursor = 0;
      mixer.samples_left = n;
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
