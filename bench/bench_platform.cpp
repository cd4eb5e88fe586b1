// The emulated PC's own costs: how fast virtual time runs through a menu's
// polling loop and through music playback, and how much of a core a menu
// waiting in real time takes (cpu_share; it should stay at 0.01 or less).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "bench_context.h"
#include "platform/machine.h"
#include "platform/sb_dsp.h"

namespace zeb4::platform {
namespace {

// One pass of a menu's bar loop while nothing happens.
void menu_pass(Machine& machine) {
  machine.bios_wait_us(1);
  machine.mouse_motion();
  if (machine.bios_key_peek()) machine.bios_key_read();
}

void BM_VirtualMenuPoll(benchmark::State& state) {
  Machine machine;
  for (auto _ : state) menu_pass(machine);
  state.counters["machine_us_per_pass"] = double(machine.now()) / 1e3 / double(state.iterations());
}
BENCHMARK(BM_VirtualMenuPoll);

// Ten seconds of machine time with the DSP playing from an auto-initialised
// ring and a timer hook that reads the DMA count, as the music does.
void BM_VirtualPlayback(benchmark::State& state) {
  for (auto _ : state) {
    Machine machine;
    const uint16_t base = machine.config().sound_card_base;
    machine.write_vector(0x1c, machine
                                   .install_native("tick",
                                                   [&] {
                                                     machine.in8(0x03);
                                                     machine.in8(0x03);
                                                   })
                                   .packed());
    auto dsp_write = [&](uint8_t b) {
      while (machine.in8(base + 0x0c) & 0x80) {
      }
      machine.out8(base + 0x0c, b);
    };
    // The card interrupt restarts the 65536-byte transfer.
    machine.write_vector(0x0d, machine
                                   .install_native("card",
                                                   [&] {
                                                     machine.in8(base + 0x0e);
                                                     for (const int b : {0x14, 0xff, 0xff})
                                                       dsp_write(uint8_t(b));
                                                     machine.out8(0x20, 0x20);
                                                   })
                                   .packed());
    machine.out8(0x21, uint8_t(machine.in8(0x21) & ~0x20));
    const uint8_t dma_setup[][2] = {{0x0a, 0x05}, {0x0c, 0x00}, {0x02, 0x00},
                                    {0x02, 0x00}, {0x83, 0x02}, {0x03, 0xff},
                                    {0x03, 0x07}, {0x0b, 0x59}, {0x0a, 0x01}};
    for (const auto& w : dma_setup) machine.out8(w[0], w[1]);
    machine.out8(base + 6, 1);
    machine.bios_wait_us(10);
    machine.out8(base + 6, 0);
    machine.bios_wait_us(100);
    machine.in8(base + 0x0a);
    for (const int b : {0xd1, 0x40, 0xc2, 0x14, 0xff, 0xff}) dsp_write(uint8_t(b));
    while (machine.now() < 10 * kNanosPerSecond) menu_pass(machine);
    benchmark::DoNotOptimize(machine.dsp()->playing());
  }
  state.counters["machine_s_per_s"] =
      benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VirtualPlayback)->Unit(benchmark::kMillisecond);

void BM_RealMenuIdle(benchmark::State& state) {
  for (auto _ : state) {
    MachineConfig config;
    config.time_mode = TimeMode::kReal;
    Machine machine(config);
    const std::clock_t cpu_start = std::clock();
    const auto wall_start = std::chrono::steady_clock::now();
    while (machine.now() < 2 * kNanosPerSecond) menu_pass(machine);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double cpu = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    state.counters["cpu_share"] = cpu / wall;
  }
}
BENCHMARK(BM_RealMenuIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zeb4::platform

ZEB4_BENCHMARK_MAIN()
