// The renderer against the floor of copying a finished frame: a text frame
// (720x400) and a mode 101h frame (640x480), each beside a memcpy of the
// same frame, and the machine's whole render and display generation.
//
//   bench_render --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//                                        min and median of each, side by side
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_context.h"
#include "platform/machine.h"
#include "platform/vga.h"
#include "platform/vga_render.h"

namespace zeb4::platform {
namespace {

// A full screen of varied text in mode 3's palette and the ROM font.
struct TextScene {
  std::vector<uint8_t> text = std::vector<uint8_t>(32 * 1024);
  std::vector<uint8_t> font = std::vector<uint8_t>(256 * 32, 0);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768);
  TextDisplay display;

  TextScene() {
    std::mt19937 random(4);
    for (auto& b : text) b = uint8_t(random());
    for (int c = 0; c < 256; ++c)
      for (int r = 0; r < 16; ++r)
        font[size_t(c) * 32 + size_t(r)] = rom_font_8x16()[size_t(c) * 16 + size_t(r)];
    for (auto& v : dac) v = uint8_t(random() % 64);
    display.text_memory = text.data();
    display.character_generator = font.data();
    display.dac = dac.data();
    display.attribute_palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                 0x38, 0x39, 0x3a, 0x3b, 0x3c, 0x3d, 0x3e, 0x3f};
    display.start_address = 80;
    display.preset_row_scan = 5;
    display.line_compare = 384;
    display.cursor_on = true;
    display.pointer_cell = 1000;
  }
};

// With --benchmark_repetitions, the fastest repetition beside the median.
double minimum(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

void copy_frame(benchmark::State& state, const Frame& finished) {
  Frame out = finished;
  for (auto _ : state) {
    std::memcpy(out.rgb.data(), finished.rgb.data(), finished.rgb.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(out.rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) *
                          int64_t(finished.rgb.size() * sizeof(uint32_t)));
}

void render_text_at(benchmark::State& state, VectorLevel level) {
  TextScene scene;
  Frame frame;
  for (auto _ : state) {
    render_text(scene.display, frame, level);
    benchmark::DoNotOptimize(frame.rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) *
                          int64_t(frame.rgb.size() * sizeof(uint32_t)));
}

void BM_CopyTextFrame(benchmark::State& state) {
  TextScene scene;
  Frame finished;
  render_text(scene.display, finished);
  copy_frame(state, finished);
}
BENCHMARK(BM_CopyTextFrame)->ComputeStatistics("min", minimum);

struct VbeScene {
  std::vector<uint8_t> memory = std::vector<uint8_t>(640 * 480);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768);
  VbeScene() {
    std::mt19937 random(5);
    for (auto& b : memory) b = uint8_t(random());
    for (auto& v : dac) v = uint8_t(random() % 64);
  }
  VbeDisplay display() const { return {memory.data(), dac.data()}; }
};

void render_vbe_at(benchmark::State& state, VectorLevel level) {
  VbeScene scene;
  Frame frame;
  for (auto _ : state) {
    render_vbe(scene.display(), frame, level);
    benchmark::DoNotOptimize(frame.rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) *
                          int64_t(frame.rgb.size() * sizeof(uint32_t)));
}

void BM_CopyVbeFrame(benchmark::State& state) {
  VbeScene scene;
  Frame finished;
  render_vbe(scene.display(), finished);
  copy_frame(state, finished);
}
BENCHMARK(BM_CopyVbeFrame)->ComputeStatistics("min", minimum);

// What a host pays per presented frame: the generation check, then a render.
void BM_MachineTextFrame(benchmark::State& state) {
  Machine m;
  for (uint32_t i = 0; i < 4000; ++i) *m.linear(0xb8000 + i) = uint8_t(i * 7);
  Frame frame;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.display_generation());
    m.render(frame);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MachineTextFrame);

void BM_MachineVbeGeneration(benchmark::State& state) {
  Machine m;
  m.vbe_set_mode(0x101);
  for (auto _ : state) benchmark::DoNotOptimize(m.display_generation());
}
BENCHMARK(BM_MachineVbeGeneration);

}  // namespace
}  // namespace zeb4::platform

// The renders once at every vector level this processor runs, by name
// (BM_RenderVbe/avx2); ZEB4_VECTOR caps the default level, not these.
int main(int argc, char** argv) {
  using namespace zeb4::platform;
  for (VectorLevel level : {VectorLevel::kAvx512, VectorLevel::kAvx2, VectorLevel::kSse2,
                            VectorLevel::kNeon, VectorLevel::kScalar}) {
    if (!processor_runs(level)) continue;
    const std::string name = vector_level_name(level);
    benchmark::RegisterBenchmark(("BM_RenderText/" + name).c_str(), render_text_at, level)
        ->ComputeStatistics("min", minimum);
    benchmark::RegisterBenchmark(("BM_RenderVbe/" + name).c_str(), render_vbe_at, level)
        ->ComputeStatistics("min", minimum);
  }
  zeb4::bench::add_vector_context();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
