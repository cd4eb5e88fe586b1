// The window's software path: SharpScaler::scale() of a text frame (720x400) and a
// picture (640x480) to the picture sizes of a 1280x960 window and of a
// 1920x1080 screen, once for every frame that changes.
#include <benchmark/benchmark.h>

#include <random>

#include "bench_context.h"
#include "host/window/sharp_scale.h"

namespace zeb4::host {
namespace {

platform::Frame noise(int width, int height) {
  platform::Frame f;
  f.width = width;
  f.height = height;
  std::mt19937 random(7);
  f.rgb.resize(size_t(width) * size_t(height));
  for (auto& p : f.rgb) p = random() & 0xffffff;
  return f;
}

void BM_ScaleSharp(benchmark::State& state) {
  const platform::Frame frame = noise(int(state.range(0)), int(state.range(1)));
  const int width = int(state.range(2)), height = int(state.range(3));
  SharpScaler scaler;
  std::vector<uint32_t> out;
  for (auto _ : state) {
    scaler.scale(frame, width, height, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_ScaleSharp)
    ->Args({720, 400, 1280, 960})
    ->Args({720, 400, 1440, 1080})
    ->Args({640, 480, 1280, 960})
    ->Args({640, 480, 1440, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeb4::host
ZEB4_BENCHMARK_MAIN()
