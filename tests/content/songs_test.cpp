// The seven generated songs: each fits its slot and the loader's limits, is
// heard from its first seconds, goes round as its slot needs after a long
// pass that keeps changing, uses all four channels and has a bright top;
// together they use every effect the replayer knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <set>
#include <string>
#include <vector>

#include "content_paths.h"
#include "control/catalogue.h"
#include "control/main_sequence.h"
#include "control/options.h"
#include "module_file.h"

#if __has_include("music/music_state.h")
#include "music/mixer.h"
#include "music/music.h"
#include "music/music_state.h"
#include "platform/machine.h"
#define ZEB4_HAVE_MUSIC_ENGINE 1
#endif

namespace zeb4::content_test {
namespace {

constexpr int kSongs = 7;
constexpr int kMostPatterns = 63;
constexpr int kMostVolume = 64;

std::string song_file(int slot) {
  return "song-" + std::to_string(slot) + ".mod";
}

ModuleFile load(int slot) {
  const auto m = read_module(generated(song_file(slot)));
  if (!m) ADD_FAILURE() << song_file(slot) << " is missing or cut short";
  return m.value_or(ModuleFile{});
}

// The patterns the order list plays, once each.
std::set<int> played_patterns(const ModuleFile& m) {
  return {m.order.begin(), m.order.begin() + m.song_length};
}

TEST(Songs, FitTheirSlotsAndTheLoadersLimits) {
  ZEB4_NEEDS_CONTENT();
  for (int slot = 1; slot <= kSongs; ++slot) {
    SCOPED_TRACE(song_file(slot));
    const ModuleFile m = load(slot);
    const auto& row = control::kCatalogue[static_cast<size_t>(slot - 1)];
    ASSERT_EQ(row.name, "song-" + std::to_string(slot));
    EXPECT_LE(m.bytes.size(), row.length);
    EXPECT_EQ(m.signature, "M.K.");
    EXPECT_LE(m.pattern_count, kMostPatterns);
    EXPECT_GE(m.song_length, 1);
    EXPECT_LE(m.song_length, 128);
    for (const auto& s : m.samples) {
      EXPECT_LE(s.volume, kMostVolume);
      EXPECT_LT(s.length, 65'536u);
      if (s.loop_length > 2) {
        EXPECT_LE(s.loop_start + s.loop_length, s.length);
      }
    }
  }
}

// One set of names: each module is titled as the Options screen calls its slot.
TEST(Songs, ModuleTitlesAreTheOptionsTitles) {
  ZEB4_NEEDS_CONTENT();
  for (int slot = 1; slot <= kSongs; ++slot) {
    SCOPED_TRACE(song_file(slot));
    const ModuleFile m = load(slot);
    ASSERT_GE(m.bytes.size(), 20u);
    std::string title(m.bytes.begin(), m.bytes.begin() + 20);
    title.erase(title.find_last_not_of(std::string(" \0", 2)) + 1);
    std::string option(control::kOptionsTitles[static_cast<size_t>(slot - 1)]);
    ASSERT_EQ(option.back(), '$');
    option.pop_back();
    EXPECT_EQ(title, option);
  }
}

TEST(Songs, GoRoundAsTheirSlotsNeed) {
  ZEB4_NEEDS_CONTENT();
  struct Case {
    int slot;
    int comes_back_to;  // the order position the song goes round to
  };
  // Every song comes back to the top of its first verse, past its opening
  // (slot 3 to its second intro pattern, slot 7 to its second dawn); the
  // closing run starts slot 1 from the top because it loads it afresh.
  constexpr Case kCases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 2}, {6, 1}, {7, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(song_file(c.slot));
    const ModuleFile m = load(c.slot);
    EXPECT_EQ(loop_target(m), c.comes_back_to);
  }
  // Slots 1, 2, 3, 5 and 7 repeat through their restart position, 4 and 6
  // through a jump in the last row of their last pattern.
  for (const auto& [slot, restart] :
       {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 1}, std::pair{5, 2}, std::pair{7, 1}}) {
    EXPECT_EQ(load(slot).restart, restart) << song_file(slot);
  }
  for (const auto& [slot, target] : {std::pair{4, 2}, std::pair{6, 1}}) {
    const ModuleFile m = load(slot);
    const int last = m.order[m.song_length - 1];
    bool jumps = false;
    for (int c = 0; c < 4; ++c) {
      const CellView cell = m.cell(last, 63, c);
      jumps = jumps || (cell.effect == 0xB && cell.param == target);
    }
    EXPECT_TRUE(jumps) << song_file(slot);
  }
}

// Twenty minutes of reading hear each song round a few times at most: a
// pass lasts three minutes or more over sixteen patterns or more, and from
// one pattern to the next (round the loop too) every channel plays
// something new, a fill or a variation at the least.
TEST(Songs, PlayPassesOfThreeMinutesThatKeepChanging) {
  ZEB4_NEEDS_CONTENT();
  for (int slot = 1; slot <= kSongs; ++slot) {
    SCOPED_TRACE(song_file(slot));
    const ModuleFile m = load(slot);
    const Pass pass = play_pass(m);
    ASSERT_TRUE(pass.comes_back_to);
    EXPECT_GE(pass.seconds, 180.0);
    EXPECT_GE(std::set<int>(pass.patterns.begin(), pass.patterns.end()).size(), 16u);
    std::vector<int> heard = pass.patterns;
    heard.push_back(m.order[*pass.comes_back_to]);
    for (size_t i = 1; i < heard.size(); ++i) {
      for (int c = 0; c < 4; ++c) {
        bool same = true;
        for (int row = 0; row < 64 && same; ++row) {
          const CellView a = m.cell(heard[i - 1], row, c), b = m.cell(heard[i], row, c);
          same = a.period == b.period && a.sample == b.sample && a.effect == b.effect &&
                 a.param == b.param;
        }
        EXPECT_FALSE(same) << "channel " << c + 1 << " of patterns " << heard[i - 1] << " and "
                           << heard[i] << " at play " << i;
      }
    }
  }
}

TEST(Songs, UseAllFourChannelsAndTogetherEveryEffect) {
  ZEB4_NEEDS_CONTENT();
  std::set<int> effects;
  for (int slot = 1; slot <= kSongs; ++slot) {
    SCOPED_TRACE(song_file(slot));
    const ModuleFile m = load(slot);
    std::array<int, 4> notes{};
    for (int p : played_patterns(m)) {
      for (int row = 0; row < 64; ++row) {
        for (int c = 0; c < 4; ++c) {
          const CellView cell = m.cell(p, row, c);
          if (cell.period != 0) ++notes[c];
          if (cell.effect != 0 || cell.param != 0) effects.insert(cell.effect);
        }
      }
    }
    for (int c = 0; c < 4; ++c) EXPECT_GT(notes[c], 0) << "channel " << c + 1;
  }
  const std::set<int> kKnown = {0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x9, 0xA, 0xB, 0xC, 0xD, 0xF};
  EXPECT_EQ(effects, kKnown);  // every effect the replayer knows, and none it ignores
}

// The first row of the song starts loud samples: notes whose sample is set
// near full volume and whose bytes reach most of the 8-bit range.
TEST(Songs, StartWithLoudSamplesNearFullVolume) {
  ZEB4_NEEDS_CONTENT();
  for (int slot = 1; slot <= kSongs; ++slot) {
    SCOPED_TRACE(song_file(slot));
    const ModuleFile m = load(slot);
    int loud = 0;
    for (int row = 0; row < 16; ++row) {
      for (int c = 0; c < 4; ++c) {
        const CellView cell = m.cell(m.order[0], row, c);
        if (cell.period == 0 || cell.sample == 0) continue;
        const auto& s = m.samples[cell.sample - 1];
        if (s.volume >= 48 && s.peak >= 96) ++loud;
      }
    }
    EXPECT_GT(loud, 0);
    for (const auto& s : m.samples) {
      if (s.length > 0) {
        EXPECT_GE(s.peak, 96) << "a quiet sample wastes the 8-bit output";
      }
    }
  }
}

#ifdef ZEB4_HAVE_MUSIC_ENGINE
struct Levels {
  int peak = 0;              // largest distance from 80h
  double rms = 0;            // over the whole render
  int extremes = 0;          // output samples at 00h or FFh
  double first_sound = -1;   // seconds until the output first leaves 80h by more than 4
  double longest_quiet = 0;  // seconds of the longest run within 2 of 80h
  // The loudest and the quietest 3-second stretch, in dB of RMS.
  double loudest_stretch = -100, quietest_stretch = 0;
};

// Plays the song through the magazine's own engine, as zeb4-tool render
// does, handing each request of 1024 samples to `take`.
template <typename Take>
void play(int slot, double seconds, music::MixPass pass, Take take) {
  platform::MachineConfig config;
  config.dos_directory = generated("");
  config.sound_card_present = false;
  platform::Machine pc(config);
  control::shrink_memory(pc);
  music::Music song;
  EXPECT_TRUE(music::load_module(pc, song, song_file(slot).c_str(), 0))
      << "the loader refused " << song_file(slot);
  song.mix_rate = 16000;
  music::reset_player(song);
  music::reset_mixer(song);
  song.mixer.pass = pass;
  const long total = std::lround(seconds * 16000);
  std::array<uint8_t, 1024> block{};
  for (long done = 0; done < total; done += static_cast<long>(block.size())) {
    music::fill_output(pc, song, block.data(), static_cast<uint16_t>(block.size()));
    take(done, block);
  }
  music::free_module(pc, song);
}

Levels render(int slot, double seconds) {
  Levels levels;
  double sum = 0, stretch_sum = 0;
  long quiet = 0, longest = 0, in_stretch = 0;
  constexpr long kStretch = 3 * 16000;
  const long total = std::lround(seconds * 16000);
  play(slot, seconds, music::MixPass::kFastest, [&](long done, const auto& block) {
    for (size_t i = 0; i < block.size(); ++i) {
      const int v = block[i] - 0x80;
      levels.peak = std::max(levels.peak, std::abs(v));
      sum += v * v;
      levels.extremes += block[i] == 0x00 || block[i] == 0xFF;
      if (levels.first_sound < 0 && std::abs(v) > 4)
        levels.first_sound = static_cast<double>(done + static_cast<long>(i)) / 16000.0;
      quiet = std::abs(v) <= 2 ? quiet + 1 : 0;
      longest = std::max(longest, quiet);
      stretch_sum += v * v;
      if (++in_stretch == kStretch) {
        const double db = 10 * std::log10(stretch_sum / kStretch / (128.0 * 128.0) + 1e-12);
        levels.loudest_stretch = std::max(levels.loudest_stretch, db);
        levels.quietest_stretch = std::min(levels.quietest_stretch, db);
        stretch_sum = 0, in_stretch = 0;
      }
    }
  });
  levels.rms = std::sqrt(sum / static_cast<double>(total));
  levels.longest_quiet = static_cast<double>(longest) / 16000;
  return levels;
}

TEST(Songs, SoundThroughTheMusicEngineAtHealthyLevels) {
  ZEB4_NEEDS_CONTENT();
  for (int slot = 1; slot <= kSongs; ++slot) {
    SCOPED_TRACE(song_file(slot));
    const Levels l = render(slot, 40);
    EXPECT_GE(l.first_sound, 0);
    EXPECT_LT(l.first_sound, 1.0);
    EXPECT_GE(l.peak, 64);
    EXPECT_GE(l.rms, 15);
    EXPECT_EQ(l.extremes, 0);
    EXPECT_LT(l.longest_quiet, 1.0);
  }
}

// Slots 2 to 7 play while the reader reads, for as long as that takes: in
// twenty minutes none falls silent for more than 2 s, and each keeps the
// rise and fall of a song, its quietest stretch well below its loudest.
TEST(Songs, ThoseUnderTheReadingKeepPlayingWithTheDynamicsOfASong) {
  ZEB4_NEEDS_CONTENT();
  for (int slot = 2; slot <= kSongs; ++slot) {
    SCOPED_TRACE(song_file(slot));
    const Levels l = render(slot, 20 * 60);
    EXPECT_LE(l.longest_quiet, 2.0);
    EXPECT_GE(l.loudest_stretch - l.quietest_stretch, 5.0)
        << "loudest " << l.loudest_stretch << " dB, quietest " << l.quietest_stretch << " dB";
  }
}

// The share of a signal's power above `hz`, from Hann-windowed spectra of
// 4096-sample blocks at 16000 samples per second.
double share_above(const std::vector<double>& signal, double hz) {
  constexpr size_t kBlock = 4096;
  const double pi = std::acos(-1.0);
  double above = 0, all = 0;
  std::vector<std::complex<double>> x(kBlock);
  for (size_t at = 0; at + kBlock <= signal.size(); at += kBlock) {
    for (size_t i = 0; i < kBlock; ++i) {
      x[i] = signal[at + i] * (0.5 - 0.5 * std::cos(2 * pi * double(i) / kBlock));
    }
    // iterative radix-2 FFT
    for (size_t i = 1, j = 0; i < kBlock; ++i) {
      size_t bit = kBlock >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= kBlock; len <<= 1) {
      const std::complex<double> w = std::polar(1.0, -2 * pi / double(len));
      for (size_t i = 0; i < kBlock; i += len) {
        std::complex<double> wk = 1;
        for (size_t k = 0; k < len / 2; ++k, wk *= w) {
          const auto u = x[i + k], v = x[i + k + len / 2] * wk;
          x[i + k] = u + v, x[i + k + len / 2] = u - v;
        }
      }
    }
    const size_t first_above = static_cast<size_t>(hz / 16000.0 * kBlock);
    for (size_t k = 1; k <= kBlock / 2; ++k) {
      const double power = std::norm(x[k]);
      all += power;
      if (k >= first_above) above += power;
    }
  }
  return all > 0 ? above / all : 0;
}

// Bright enough to sound of their time: over a whole pass, at least 4 % of
// each song's power lies above 2 kHz (hats with a top end, plucks, bells).
TEST(Songs, CarryAShareOfTheirPowerAboveTwoKilohertz) {
  ZEB4_NEEDS_CONTENT();
  for (int slot = 1; slot <= kSongs; ++slot) {
    SCOPED_TRACE(song_file(slot));
    std::vector<double> out;
    play(slot, play_pass(load(slot)).seconds, music::MixPass::kFastest,
         [&](long, const auto& block) {
           for (uint8_t b : block) out.push_back(b - 128.0);
         });
    EXPECT_GE(share_above(out, 2000), 0.04);
  }
}

// Each of the processor's vector mix passes gives the scalar pass's bytes.
TEST(Songs, EveryMixPassPlaysThemAsTheScalarPass) {
  ZEB4_NEEDS_CONTENT();
  const auto stream = [](int slot, music::MixPass pass) {
    std::vector<uint8_t> out;
    play(slot, 120, pass,
         [&](long, const auto& block) { out.insert(out.end(), block.begin(), block.end()); });
    return out;
  };
  for (int slot = 1; slot <= kSongs; ++slot) {
    const auto scalar = stream(slot, music::MixPass::kScalar);
    for (music::MixPass pass : music::mix_passes()) {
      if (pass == music::MixPass::kScalar) continue;
      EXPECT_TRUE(stream(slot, pass) == scalar)
          << song_file(slot) << ", " << music::mix_pass_name(pass);
    }
  }
}
#endif

}  // namespace
}  // namespace zeb4::content_test
