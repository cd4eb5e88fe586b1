// The mixer's speed: fill output in requests of 1024 on a busy four-channel
// module (every channel sounding, looping samples, arpeggio, vibrato, slides
// and portamento), as the magazine and zeb4-tool render run it, through each
// mix pass this processor runs.
//
//   bench_mixer                          per pass: time per output sample, ratio to real time
//   bench_mixer --write-module=BUSY.MOD  also writes the module, for other players to compare
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_context.h"
#include "control/main_sequence.h"
#include "music/mixer.h"
#include "music/music.h"
#include "music/music_state.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;
using zeb4::music::Music;
using zeb4::platform::Machine;

constexpr uint16_t kRequest = 1024;
constexpr uint32_t kRate = 16000;

// High byte first, the order in which a module file stores its words; 4000 (0x0fa0) becomes 0f a0.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

// Eight patterns of 64 rows, four channels each sounding a note on most rows
// with one of the replayer's effects, over five samples of 4000..12000 bytes.
std::vector<uint8_t> busy_module() {
  // The fixed seed gives the same module on every call, so all passes mix the same music and
  // --write-module writes that very file. The noise sample draws from this generator before the
  // patterns do: changing its length changes every note after it.
  std::mt19937 random(3);
  struct Sample {
    std::vector<uint8_t> bytes;
    uint8_t volume;
    uint32_t loop_start, loop_length;
  };
  std::vector<Sample> samples;
  const auto wave = [](size_t n, auto f) {
    std::vector<uint8_t> b(n);
    // Goes through int because converting a negative double straight to an unsigned type is
    // undefined. The byte then holds the signed 8-bit value: -90 is stored as 166.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(static_cast<int>(f(double(i))));
    return b;
  };
  constexpr double kTau = 6.283185307179586;
  // One cycle is 64 samples, so the 8000-byte loop holds exactly 125 cycles and joins without a
  // step.
  samples.push_back(
      {wave(8000, [&](double i) { return 100 * std::sin(i * kTau / 64); }), 64, 0, 8000});
  samples.push_back(
      {wave(6000, [](double i) { return std::fmod(i * 4, 256) - 128; }), 50, 1000, 5000});
  // The one sample that does not loop: noise that has decayed to about 2% of its level by its end.
  samples.push_back(
      {wave(12000, [&](double i) { return (int(random() % 201) - 100) * std::exp(-i / 3000); }), 60,
       0, 0});
  samples.push_back(
      {wave(4000, [](double i) { return (int(i) / 32) % 2 ? 90 : -90; }), 40, 0, 4000});
  // The two sines peak at 110 together at most, which stays within a signed byte.
  samples.push_back(
      {wave(10000,
            [&](double i) { return 80 * std::sin(i * kTau / 50) + 30 * std::sin(i * kTau / 13); }),
       64, 2000, 8000});

  std::vector<uint8_t> b(20, 'b');
  // The format has 31 sample headers of 30 bytes whether used or not; those past the five real
  // samples get length and volume 0. Lengths and loop points are counted in 16-bit words, so 8000
  // bytes is written as 4000, and a loop length of one word means no loop.
  for (size_t k = 0; k < 31; ++k) {
    b.insert(b.end(), 22, 's');
    const Sample s = k < samples.size() ? samples[k] : Sample{{}, 0, 0, 0};
    put16(b, static_cast<uint32_t>(s.bytes.size() / 2));
    b.push_back(0);
    b.push_back(s.volume);
    put16(b, s.loop_start / 2);
    put16(b, s.loop_length != 0 ? s.loop_length / 2 : 1);
  }
  constexpr int kPatterns = 8;
  b.push_back(16);
  b.push_back(127);
  // The 16 positions play patterns 0 to 7 twice. The unused entries stay 0, so the highest number
  // in the table is still 7, matching the eight patterns stored.
  for (int i = 0; i < 128; ++i) b.push_back(static_cast<uint8_t>(i < 16 ? i % kPatterns : 0));
  b.insert(b.end(), {'M', '.', 'K', '.'});
  constexpr uint16_t kPeriods[] = {604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302,
                                   285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151};
  constexpr uint8_t kEffects[][2] = {{0x0, 0x37}, {0x4, 0x46}, {0xa, 0x02}, {0x3, 0x08},
                                     {0x1, 0x02}, {0x2, 0x02}, {0x6, 0x01}, {0x5, 0x10},
                                     {0xc, 0x30}, {0x0, 0x00}};
  for (int p = 0; p < kPatterns; ++p) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < 4; ++c) {
        uint16_t period = kPeriods[random() % std::size(kPeriods)];
        auto sample = static_cast<uint8_t>(1 + random() % samples.size());
        const auto* effect = kEffects[random() % std::size(kEffects)];
        // Every second row leaves the last two channels without a new note, though their effect is
        // still written. The values are drawn first and then dropped, so each cell takes the same
        // number of draws.
        if (r % 2 == 1 && c >= 2) period = 0, sample = 0;
        // A cell is four bytes: the sample number is split between the high nibbles of the first
        // and third, around a 12-bit period. Sample 3, period 428 (0x1ac) and effect a with 02
        // give 01 ac 3a 02.
        b.push_back(static_cast<uint8_t>((sample & 0xf0) | period >> 8));
        b.push_back(static_cast<uint8_t>(period));
        b.push_back(static_cast<uint8_t>((sample & 0x0f) << 4 | effect[0]));
        b.push_back(effect[1]);
      }
    }
  }
  // Sample data follows the patterns in header order, since the file holds no offsets to it.
  for (const Sample& s : samples) b.insert(b.end(), s.bytes.begin(), s.bytes.end());
  return b;
}

const fs::path& module_directory() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zeb4-bench-mixer-" + std::to_string(::getpid()));
    fs::create_directories(d);
    const auto bytes = busy_module();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // machine opens it.
    std::ofstream(d / "BUSY.MOD", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return d;
  }();
  return dir;
}

void fill_output_through(benchmark::State& state, zeb4::music::MixPass pass) {
  zeb4::platform::MachineConfig config;
  config.dos_directory = module_directory();
  config.sound_card_present = false;
  Machine pc(config);
  zeb4::control::shrink_memory(pc);
  Music music;
  if (!zeb4::music::load_module(pc, music, "BUSY.MOD", 0)) {
    state.SkipWithError("the busy module did not load");
    return;
  }
  music.mix_rate = kRate;
  zeb4::music::reset_player(music);
  zeb4::music::reset_mixer(music);
  // Set after reset_mixer, so that the reset cannot replace the pass being measured.
  music.mixer.pass = pass;
  std::vector<uint8_t> out(kRequest);
  for (auto _ : state) {
    zeb4::music::fill_output(pc, music, out.data(), kRequest);
    // Together with the clobber this makes the compiler treat the buffer as read, so the mixing
    // cannot be dropped as unused work.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double samples = double(state.iterations()) * kRequest;
  state.SetItemsProcessed(static_cast<int64_t>(samples));
  // The rate is samples per second; inverted, it reads as seconds per sample.
  state.counters["time_per_sample"] =
      benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // A request is 1024 / 16000 = 64 ms of music, so 1000 requests mixed in half a second show as
  // 128.
  state.counters["x_real_time"] = benchmark::Counter(
      samples / kRate, benchmark::Counter::kIsRate);  // seconds of music per second
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    constexpr const char kWrite[] = "--write-module=";
    // sizeof counts the terminating zero; less one it is the prefix length, and what follows in
    // the argument is the path. The option is kept out of args, and the benchmarks still run after
    // the write.
    if (std::strncmp(argv[i], kWrite, sizeof kWrite - 1) == 0) {
      const auto bytes = busy_module();
      std::ofstream(argv[i] + sizeof kWrite - 1, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    } else {
      args.push_back(argv[i]);
    }
  }
  // Registered at run time because the list of passes comes from a call. The lambda copies pass,
  // as it runs long after this loop variable is gone.
  for (const zeb4::music::MixPass pass : zeb4::music::mix_passes()) {
    benchmark::RegisterBenchmark(
        (std::string("BM_FillOutput/") + zeb4::music::mix_pass_name(pass)).c_str(),
        [pass](benchmark::State& state) { fill_output_through(state, pass); })
        ->ComputeStatistics("min", [](const std::vector<double>& v) {
          // Shown only when the benchmark is repeated; the fastest repetition is the one least
          // disturbed by other load.
          return *std::min_element(v.begin(), v.end());
        });
  }
  int n = static_cast<int>(args.size());
  zeb4::bench::add_vector_context();
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(module_directory(), ec);
  return 0;
}
