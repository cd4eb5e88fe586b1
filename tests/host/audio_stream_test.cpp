#include "host/audio_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>

namespace zeb4::host {
namespace {

TEST(AudioFifo, KeepsOrderAcrossTheWrapAndDropsWhatDoesNotFit) {
  AudioFifo fifo(8);
  EXPECT_EQ(fifo.capacity(), 8u);
  uint8_t in[20];
  std::iota(in, in + 20, uint8_t{1});
  uint8_t out[20] = {};
  EXPECT_EQ(fifo.push(in, 6), 6u);
  EXPECT_EQ(fifo.pop(out, 4), 4u);
  EXPECT_EQ(fifo.push(in + 6, 10), 6u);  // 2 left + 6 = full
  EXPECT_EQ(fifo.size(), 8u);
  EXPECT_EQ(fifo.pop(out, 20), 8u);
  const uint8_t expected[] = {5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), out));
  EXPECT_EQ(fifo.pop(out, 1), 0u);
  EXPECT_EQ(fifo.push(in, 3), 3u);
  EXPECT_EQ(fifo.discard(2), 2u);
  EXPECT_EQ(fifo.pop(out, 5), 1u);
  EXPECT_EQ(out[0], 3);
}

TEST(AudioFifo, OneProducerOneConsumerThreadLoseNothing) {
  AudioFifo fifo(64);
  constexpr size_t kTotal = 200'000;
  std::thread producer([&] {
    size_t sent = 0;
    while (sent < kTotal) {
      uint8_t b[7];
      size_t n = std::min<size_t>(7, kTotal - sent);
      for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(sent + i);
      size_t pushed = fifo.push(b, n);
      sent += pushed;
      if (pushed < n) std::this_thread::yield();
    }
  });
  size_t received = 0;
  bool in_order = true;
  while (received < kTotal) {
    uint8_t b[5];
    size_t n = fifo.pop(b, 5);
    for (size_t i = 0; i < n; ++i) in_order = in_order && b[i] == uint8_t(received + i);
    received += n;
    if (n == 0) std::this_thread::yield();
  }
  producer.join();
  EXPECT_TRUE(in_order);
}

// Runs the device side for `seconds` against a producer whose clock runs
// `clock_ratio` times the nominal stream rate, delivering a burst every
// `burst_ms`.
struct StreamRun {
  ResamplerStats stats;
  size_t lowest_fill = SIZE_MAX;
  size_t highest_fill = 0;
  double lowest_correction = 2, highest_correction = 0;
};
StreamRun run_stream(double clock_ratio, double seconds, double burst_ms) {
  constexpr uint32_t kInRate = 16129, kOutRate = 48000;
  constexpr size_t kTarget = kInRate / 20, kDeviceFrames = 1024;
  AudioFifo fifo(1 << 15);
  StreamResampler resampler(fifo, kInRate, kOutRate, kTarget);
  std::vector<uint8_t> burst;
  std::vector<int16_t> out(kDeviceFrames);
  double produced = 0, next_burst = 0;
  StreamRun run;
  double device_period_ms = 1000.0 * kDeviceFrames / kOutRate;
  for (double t = 0; t < seconds * 1000; t += device_period_ms) {
    while (next_burst <= t) {
      double due = (next_burst + burst_ms) * kInRate * clock_ratio / 1000.0;
      burst.assign(size_t(due - produced), 0x90);
      produced += double(burst.size());
      fifo.push(burst.data(), burst.size());
      next_burst += burst_ms;
    }
    resampler.fill_output(out.data(), out.size());
    if (t > seconds * 500) {  // the second half: steady running
      run.lowest_fill = std::min(run.lowest_fill, fifo.size());
      run.highest_fill = std::max(run.highest_fill, fifo.size());
      double c = resampler.stats().ratio_correction;
      run.lowest_correction = std::min(run.lowest_correction, c);
      run.highest_correction = std::max(run.highest_correction, c);
    }
  }
  run.stats = resampler.stats();
  return run;
}

TEST(StreamResampler, ClocksThatDifferNeitherDriftNorUnderrun) {
  constexpr size_t kTarget = 16129 / 20;
  // 0.984: a device 1.6 % fast, like SDL's dummy driver.
  for (double ratio : {0.984, 0.997, 1.0, 1.003}) {
    StreamRun run = run_stream(ratio, 120, 10);
    EXPECT_EQ(run.stats.underruns, 0u) << ratio;
    EXPECT_EQ(run.stats.dropped, 0u) << ratio;
    // Steady: the fill (seen after each device callback has taken its share)
    // stays in a band below the target instead of creeping off.
    EXPECT_GT(run.lowest_fill, kTarget / 8) << ratio;
    EXPECT_LT(run.highest_fill, kTarget) << ratio;
    EXPECT_NEAR(run.stats.ratio_correction, ratio, 0.0005) << ratio;
    // The pitch holds: the ratio wobbles by well under the 0.3 % an ear notices.
    EXPECT_LT(run.highest_correction - run.lowest_correction, 0.0015) << ratio;
  }
}

TEST(StreamResampler, ConstantInputGivesConstantOutputAtTheRightLevel) {
  AudioFifo fifo(4096);
  StreamResampler resampler(fifo, 16000, 48000, 100);
  std::vector<uint8_t> in(2000, 0xc0);
  fifo.push(in.data(), in.size());
  std::vector<int16_t> out(240);  // within the 100 samples (300 outputs) the FIFO keeps
  resampler.fill_output(out.data(), out.size());
  // After the first interpolation step from silence, every sample is the level.
  EXPECT_TRUE(std::all_of(out.begin() + 8, out.end(), [](int16_t s) { return s == 0x40 << 8; }));
}

TEST(StreamResampler, RunningDryGlidesToSilenceAndWaitsForTheTarget) {
  AudioFifo fifo(4096);
  StreamResampler resampler(fifo, 16000, 16000, 50);
  std::vector<uint8_t> in(60, 0xa0);
  std::vector<int16_t> out(100);
  fifo.push(in.data(), 40);  // below the target: still priming, silence
  resampler.fill_output(out.data(), out.size());
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
  fifo.push(in.data(), 20);  // 60: plays, then runs dry
  resampler.fill_output(out.data(), out.size());
  EXPECT_EQ(resampler.stats().underruns, 1u);
  // From the last level (20h above silence) down without a step that clicks.
  const auto gliding = std::find(out.begin(), out.end(), int16_t{0x20 << 8});
  ASSERT_NE(gliding, out.end());
  for (auto it = gliding; it + 1 != out.end(); ++it) {
    EXPECT_LE(std::abs(*it - *(it + 1)), (0x20 << 8) / 64 + 1);
    EXPECT_LE(*(it + 1), *it);
  }
  fifo.push(in.data(), 10);  // below the target again: keeps waiting, reaches silence
  std::vector<int16_t> later(2000);
  resampler.fill_output(later.data(), later.size());
  EXPECT_EQ(later.back(), 0);
  EXPECT_EQ(fifo.size(), 10u);
  EXPECT_EQ(resampler.stats().underruns, 1u);
}

TEST(StreamResampler, LongBacklogIsCutBackToTheTarget) {
  AudioFifo fifo(1 << 14);
  StreamResampler resampler(fifo, 16000, 48000, 100);
  std::vector<uint8_t> in(1000, 0x80);
  fifo.push(in.data(), in.size());
  std::vector<int16_t> out(30);
  resampler.fill_output(out.data(), out.size());
  EXPECT_GT(resampler.stats().dropped, 0u);
  EXPECT_LE(fifo.size(), 100u);
}

}  // namespace
}  // namespace zeb4::host
