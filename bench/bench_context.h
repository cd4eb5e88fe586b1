// What every benchmark prints in its header: the processor and the vector
// passes that ran, so that a figure says where it came from. ZEB4_VECTOR
// (platform/vector_level.h) caps the passes.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "music/mixer.h"
#include "music/music_state.h"
#include "platform/vector_level.h"
#include "platform/vga_render.h"

namespace zeb4::bench {

inline std::string cpu_model() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

inline void add_vector_context() {
  benchmark::AddCustomContext("cpu_model", cpu_model());
  benchmark::AddCustomContext("vector_level",
                              platform::vector_level_name(platform::vector_level()));
  benchmark::AddCustomContext("render_pass", platform::vector_level_name(platform::render_level()));
  benchmark::AddCustomContext("mix_pass", music::mix_pass_name(music::MixPass::kFastest));
}

}  // namespace zeb4::bench

// BENCHMARK_MAIN with the context above.
#define ZEB4_BENCHMARK_MAIN()            \
  int main(int argc, char** argv) {      \
    zeb4::bench::add_vector_context();   \
    benchmark::Initialize(&argc, argv);  \
    benchmark::RunSpecifiedBenchmarks(); \
    benchmark::Shutdown();               \
    return 0;                            \
  }
