// A whole headless run: the magazine in virtual time, walked through its
// intro, a section, an article paged through and back, with the music
// playing. Reports machine seconds per wall second.
//
// Runs on build/ZEB-4.EXE (beside the bench folder); without one, on a
// container of noise without sound.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "bench_context.h"
#include "control/catalogue.h"
#include "host/headless/headless_host.h"

namespace {

namespace fs = std::filesystem;
using zeb4::host::HostOptions;

constexpr double kMachineSeconds = 120;

struct RunFolder {
  fs::path dir;
  bool sound = true;
};

const RunFolder& run_folder() {
  static const RunFolder folder = [] {
    RunFolder f;
    f.dir = fs::temp_directory_path() / "zeb4-bench-headless";
    fs::create_directories(f.dir);
    fs::path built = fs::canonical("/proc/self/exe").parent_path().parent_path() / "ZEB-4.EXE";
    if (fs::exists(built)) {
      fs::copy_file(built, f.dir / "ZEB-4.EXE", fs::copy_options::overwrite_existing);
    } else {
      f.sound = false;
      std::ofstream noise(f.dir / "ZEB-4.EXE", std::ios::binary);
      std::mt19937 random(4);
      for (size_t i = 0; i < zeb4::control::kContainerBytes; ++i)
        noise.put(static_cast<char>(random()));
    }
    std::ofstream script(f.dir / "script.txt");
    script << "wait 4000\ntap Space\nwait 4000\ntap Space\nwait 4000\ntap Esc\nwait 3000\n"
              "tap Down\nwait 500\ntap Enter\nwait 3000\ntap Enter\nwait 3000\n";
    for (int i = 0; i < 8; ++i) script << "tap PgDn\nwait 700\n";
    script << "tap Esc\nwait 3000\ntap Esc\n";
    return f;
  }();
  return folder;
}

void BM_WholeHeadlessRun(benchmark::State& state) {
  const RunFolder& folder = run_folder();
  HostOptions o;
  o.headless = true;
  o.script = folder.dir / "script.txt";
  o.max_time_s = kMachineSeconds;
  o.dos_directory = folder.dir;
  if (!folder.sound) o.command_tail = " nosb";
  for (auto _ : state) {
    int status = zeb4::host::run_headless(o);
    if (status != zeb4::host::kStatusTimeLimit) state.SkipWithError("the run ended early");
  }
  state.counters["machine_s_per_s"] =
      benchmark::Counter(kMachineSeconds, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(folder.sound ? "ZEB-4.EXE with sound" : "noise container, no sound");
}
BENCHMARK(BM_WholeHeadlessRun)->Unit(benchmark::kMillisecond);

}  // namespace

ZEB4_BENCHMARK_MAIN()
