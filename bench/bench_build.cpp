// Time and peak memory of building a container from a full content folder
// (every picture true colour, so each is quantised) and of extracting it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "../tests/tool/fixtures.h"
#include "bench_context.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"

namespace {

namespace fs = std::filesystem;
using namespace zeb4::tool;

// The static is filled on the first call only. Both benchmarks call this before their loops, so
// generating the content stays out of the timing. The process id keeps runs side by side apart.
const fs::path& scratch() {
  static const fs::path root = [] {
    const fs::path path =
        fs::temp_directory_path() / ("zeb4-bench-build-" + std::to_string(getpid()));
    test::write_content_folder(path / "content", true);
    return path;
  }();
  return root;
}

// Linux gives ru_maxrss in KiB, hence the 1024. It is the high-water mark of the whole process and
// never falls, so the extract figure also covers the build that precedes it.
double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BuildContainer(benchmark::State& state) {
  const fs::path content = scratch() / "content";
  for (auto _ : state) {
    BuildResult result = build_container({content});
    if (!result.errors.empty()) state.SkipWithError(result.errors.front().c_str());
    // Inside the timed loop, so the figure includes writing the file.
    write_file_atomically(scratch() / "ZEB-4.EXE", result.container);
  }
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          zeb4::control::kContainerBytes);
}
BENCHMARK(BM_BuildContainer)->Unit(benchmark::kMillisecond);

void BM_ExtractContainer(benchmark::State& state) {
  // Built once, outside the loop, so that only extraction is timed.
  BuildResult built = build_container({scratch() / "content"});
  for (auto _ : state) {
    extract_container(built.container, scratch() / "extracted");
  }
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_ExtractContainer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zeb4::bench::add_vector_context();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // The error_code overload keeps a failed cleanup from throwing after the results are printed.
  fs::remove_all(scratch(), ignored);
  return 0;
}
