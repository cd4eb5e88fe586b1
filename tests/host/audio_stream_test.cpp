#include "host/common/audio_stream.h"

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

// A device at 48 kHz that holds 40 ms and asks for 10 ms at a time: the
// frames of silence it played, request by request, for request times given
// as the gaps between them (the first four come at once, to fill it).
struct ReserveCase {
  const char* what;
  std::vector<double> gaps_ms;  // before each request after the first four
  uint64_t dry_frames;          // in all
};

TEST(DeviceReserve, CountsTheSilenceOfADeviceThatRanDryAndNothingElse) {
  std::vector<double> steady(500, 10.0);
  std::vector<double> late = steady;
  late[100] = 55;                              // 45 ms late: the 30 ms it held last 15 ms too short
  late.insert(late.begin() + 101, {0, 0, 0});  // it fills itself again
  std::vector<double> twice_late = steady;     // 25 ms late twice in a row
  twice_late[100] = twice_late[101] = 35;
  std::vector<double> jitter;
  for (int i = 0; i < 500; ++i) jitter.push_back(i % 2 ? 10.8 : 9.2);
  // A device whose clock runs 0.2 % slow, for a minute, with some jitter.
  std::vector<double> slow_clock;
  for (int i = 0; i < 6000; ++i) slow_clock.push_back(i % 2 ? 10.52 : 9.52);
  std::vector<double> stalled_start = steady;
  stalled_start[0] = 1700;  // it takes long before it plays

  const ReserveCase cases[] = {
      {"steady", steady, 0},
      {"late once", late, 720},
      {"late twice, the second time with less in hand", twice_late, 960},
      {"jitter within a millisecond", jitter, 0},
      {"a slow clock", slow_clock, 0},
      {"a late start", stalled_start, 0},
  };
  for (const ReserveCase& c : cases) {
    DeviceReserve reserve(48'000, 1920, 48);
    double t = 0;
    uint64_t dry = 0;
    for (int i = 0; i < 4; ++i) dry += reserve.on_request(t, 480);
    for (double gap : c.gaps_ms) {
      t += gap / 1000;
      dry += reserve.on_request(t, 480);
    }
    EXPECT_NEAR(double(dry), double(c.dry_frames), 5) << c.what;
  }
}

TEST(DeviceReserve, WhatTheDeviceHeldWhenItAskedIsItsLatencyLessOneRequest) {
  // On time, and with a clock 0.2 % slow and half a millisecond of jitter.
  for (auto [early, late] : {std::pair{10.0, 10.0}, std::pair{9.52, 10.52}}) {
    DeviceReserve reserve(48'000, 1920, 48);
    double t = 0;
    for (int i = 0; i < 4; ++i) reserve.on_request(t, 480);
    for (int i = 0; i < 6000; ++i) reserve.on_request(t += (i % 2 ? late : early) / 1000, 480);
    EXPECT_NEAR(reserve.mean_held(), 1440, 30) << early;  // 30 ms
  }
}

constexpr int kFullScale = 32768;
constexpr int kClick = kFullScale / 20;  // 5 % of full scale in one sample

// The largest change from one output sample to the next.
int largest_step(const std::vector<int16_t>& out, size_t from = 0, size_t to = SIZE_MAX) {
  int step = 0;
  for (size_t i = from + 1; i < std::min(to, out.size()); ++i) {
    step = std::max(step, std::abs(out[i] - out[i - 1]));
  }
  return step;
}

// The producer side: the card hands over 5 ms chunks.
void push_chunks(AudioFifo& fifo, const std::vector<uint8_t>& samples) {
  constexpr size_t kChunk = 80;
  for (size_t i = 0; i < samples.size(); i += kChunk) {
    fifo.push(samples.data() + i, std::min(kChunk, samples.size() - i));
  }
}

// The device side, one callback of `frames` at a time, appended to `out`.
void play(StreamResampler& resampler, size_t frames, std::vector<int16_t>& out) {
  std::vector<int16_t> block(frames);
  resampler.fill_output(block.data(), block.size());
  out.insert(out.end(), block.begin(), block.end());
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
StreamRun run_stream(double clock_ratio, double seconds, double burst_ms, size_t device_frames) {
  constexpr uint32_t kInRate = 16129, kOutRate = 48000;
  constexpr size_t kTarget = kInRate * 10 / 1000;
  AudioFifo fifo(1 << 15);
  StreamResampler resampler(fifo, kInRate, kOutRate, kTarget);
  std::vector<uint8_t> burst;
  std::vector<int16_t> out(device_frames);
  double produced = 0, next_burst = 0;
  StreamRun run;
  double device_period_ms = 1000.0 * double(device_frames) / kOutRate;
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
  struct Case {
    double ratio;  // 0.984: a device 1.6 % fast, like SDL's dummy driver
    double burst_ms;
    size_t device_frames;
  };
  for (Case c : {Case{0.984, 5, 256}, Case{0.997, 5, 256}, Case{1.0, 5, 256}, Case{1.003, 5, 256},
                 Case{1.0, 10, 1024}, Case{0.997, 20, 512}}) {
    SCOPED_TRACE(testing::Message() << c.ratio << " " << c.burst_ms << " ms " << c.device_frames);
    StreamRun run = run_stream(c.ratio, 120, c.burst_ms, c.device_frames);
    EXPECT_EQ(run.stats.dropouts, 0u);
    EXPECT_EQ(run.stats.dropped, 0u);
    // Steady: the fill (seen after each device callback has taken its
    // share) stays in a band above the fade and around the 10 ms target plus
    // a burst, instead of creeping off.
    EXPECT_GT(run.lowest_fill, 16129 * 6 / 1000);
    EXPECT_LT(run.highest_fill, 16129 * (10 + 2 * c.burst_ms) / 1000);
    EXPECT_NEAR(run.stats.ratio_correction, c.ratio, 0.0005);
    EXPECT_NEAR(run.stats.mean_ratio, c.ratio, 0.001);
    // The pitch holds: the ratio wobbles by well under the 0.3 % an ear notices.
    EXPECT_LT(run.highest_correction - run.lowest_correction, 0.002);
  }
}

TEST(StreamResampler, ConstantInputGivesConstantOutputAtTheRightLevel) {
  AudioFifo fifo(4096);
  StreamResampler resampler(fifo, 16000, 48000, 100);
  std::vector<uint8_t> in(2000, 0xc0);
  fifo.push(in.data(), in.size());
  std::vector<int16_t> out;
  play(resampler, 600, out);
  // Once the fade-in (3 ms) is over, every sample is the level.
  EXPECT_TRUE(
      std::all_of(out.begin() + 3 * 48 + 3, out.end(), [](int16_t s) { return s == 0x40 << 8; }));
  EXPECT_LE(largest_step(out), kClick);
}

// A stream at full scale (FFh) that stops, for the ways a stop comes.
TEST(StreamResampler, AStopAtFullScaleFadesToSilenceWithin10MsWithoutAClick) {
  enum class Stop { kEndThenNothing, kEndThenNextStream, kRunsDry };
  for (Stop stop : {Stop::kEndThenNothing, Stop::kEndThenNextStream, Stop::kRunsDry}) {
    SCOPED_TRACE(int(stop));
    AudioFifo fifo(1 << 14);
    StreamResampler resampler(fifo, 16000, 48000, 240);
    std::vector<uint8_t> loud(4000, 0xff);
    push_chunks(fifo, loud);
    if (stop != Stop::kRunsDry) fifo.end_stream();
    if (stop == Stop::kEndThenNextStream) {
      std::vector<uint8_t> quiet(4000, 0x80);
      push_chunks(fifo, quiet);
    }
    std::vector<int16_t> out;
    for (int i = 0; i < 60; ++i) play(resampler, 256, out);
    // 3 ms in, 4000 samples at full level, then the fade.
    const auto full = int16_t{0x7f << 8};
    const size_t last_full = size_t(std::find(out.rbegin(), out.rend(), full).base() - out.begin());
    const size_t silent = size_t(std::find(out.begin() + last_full, out.end(), 0) - out.begin());
    ASSERT_LT(silent, out.size());
    EXPECT_GT(last_full, 4000 * 3 - 6 * 48 * 2);  // the full level plays till the fade
    EXPECT_LE(silent - last_full, 10u * 48);
    EXPECT_LE(largest_step(out), kClick);
    EXPECT_TRUE(
        std::all_of(out.begin() + long(silent), out.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(resampler.stats().dropouts, 0u);  // a stop, or the FIFO still dry: none yet
  }
}

TEST(StreamResampler, ARestartAfterADropoutFadesInWithoutAClick) {
  AudioFifo fifo(1 << 14);
  StreamResampler resampler(fifo, 16000, 48000, 240);
  std::vector<uint8_t> loud(2000, 0xff);
  push_chunks(fifo, loud);
  std::vector<int16_t> out;
  for (int i = 0; i < 40; ++i) play(resampler, 256, out);  // runs dry halfway
  const size_t dry = out.size();
  push_chunks(fifo, loud);  // the stream comes back
  for (int i = 0; i < 10; ++i) play(resampler, 256, out);
  EXPECT_LE(largest_step(out), kClick);
  const auto full = int16_t{0x7f << 8};
  const size_t back = size_t(std::find(out.begin() + long(dry), out.end(), full) - out.begin());
  const size_t rising =
      size_t(std::find_if(out.begin() + long(dry), out.end(), [](int16_t s) { return s != 0; }) -
             out.begin());
  ASSERT_LT(back, out.size());
  EXPECT_LE(back - rising, 10u * 48);
  ResamplerStats s = resampler.stats();
  EXPECT_EQ(s.dropouts, 1u);
  // It waited in silence from the end of the first callback after running dry.
  EXPECT_GT(s.dropout_ms, 0.0);
  EXPECT_LT(s.dropout_ms, 40 * 256 / 48.0);
}

// At equal rates with the FIFO held at its target the ratio stays 1, so the
// output is the stream itself, one sample late, wherever no fade is due.
TEST(StreamResampler, AfterTheDeviceRanDryTheStreamFadesBackIn) {
  AudioFifo fifo(1 << 14);
  StreamResampler resampler(fifo, 16000, 48000, 240);
  push_chunks(fifo, std::vector<uint8_t>(4000, 0xff));
  std::vector<int16_t> out;
  for (int i = 0; i < 4; ++i) play(resampler, 256, out);
  ASSERT_EQ(out.back(), int16_t{0x7f << 8});
  // The device played silence after `out`: the next callback starts there.
  resampler.resume_after_device_dropout();
  std::vector<int16_t> after;
  for (int i = 0; i < 4; ++i) play(resampler, 256, after);
  after.insert(after.begin(), 0);
  EXPECT_LE(largest_step(after), kClick);
  EXPECT_EQ(after[4 * 48], int16_t{0x7f << 8});  // back in full within 4 ms
}

TEST(StreamResampler, BetweenFadesTheSamplesAreTheStreamsOwn) {
  constexpr size_t kBase = 100, kFrames = 50;
  AudioFifo fifo(4096);
  StreamResampler resampler(fifo, 16000, 16000, kBase);
  std::vector<uint8_t> in(6000);
  uint32_t seed = 12345;
  for (uint8_t& b : in) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  constexpr size_t kEnd = 3000;  // the first stream ends here, the next begins
  size_t pushed = 0;
  auto feed = [&](size_t n) {
    for (size_t i = 0; i < n && pushed < in.size(); ++i, ++pushed) {
      if (pushed == kEnd) fifo.end_stream();
      fifo.push(&in[pushed], 1);
    }
  };
  std::vector<int16_t> out;
  feed(kBase + kFrames + 1);  // the target: base, a callback, a push
  while (out.size() + kFrames <= 5000) {
    play(resampler, kFrames, out);
    feed(kFrames);
  }
  constexpr size_t kFadeIn = 48, kFadeOut = 96;  // 3 ms, 6 ms at 16 kHz
  // Output samples that differ from input [from, to) played `late` samples later.
  auto differing = [&](size_t from, size_t to, size_t late) {
    size_t n = 0;
    for (size_t k = from; k < to; ++k) n += out[k + late] != int16_t((in[k] - 0x80) * 256);
    return n;
  };
  EXPECT_EQ(differing(kFadeIn + 1, kEnd - kFadeOut, 1), 0u);
  EXPECT_EQ(out[kEnd], 0);  // the first stream's last sample, faded to silence
  // The second stream follows at once or after the rest of that callback.
  size_t late = 1;
  while (late < 2 * kFrames && differing(kEnd + kFadeIn + 1, kEnd + kFadeIn + 33, late) != 0) {
    ++late;
  }
  ASSERT_LT(late, 2 * kFrames);
  EXPECT_EQ(differing(kEnd + kFadeIn + 1, 4500, late), 0u);
  EXPECT_EQ(resampler.stats().ratio_correction, 1.0);
}

TEST(StreamResampler, LongBacklogIsCutBackToTheTargetWithFades) {
  AudioFifo fifo(1 << 15);
  StreamResampler resampler(fifo, 16000, 48000, 240);
  std::vector<uint8_t> in(20000, 0xe0);  // 1.25 s: the machine caught up after a stall
  push_chunks(fifo, in);
  std::vector<int16_t> out;
  for (int i = 0; i < 20; ++i) play(resampler, 256, out);
  EXPECT_GT(resampler.stats().dropped, 15000u);
  EXPECT_LE(fifo.size(), 240u + 86u + 80u);
  EXPECT_LE(largest_step(out), kClick);
}

TEST(StreamResampler, ABacklogOfSilenceShrinksWhileMusicIsKeptWhole) {
  // A device that took a long first burst of silence finds the start of the
  // stream waiting: 0.5 s of silence, then music.
  AudioFifo fifo(1 << 15);
  StreamResampler resampler(fifo, 16000, 16000, 240);
  std::vector<uint8_t> in(8000, 0x80);
  in.resize(16000, 0xa0);
  push_chunks(fifo, in);
  std::vector<int16_t> out;
  for (int i = 0; i < 20; ++i) play(resampler, 256, out);
  ResamplerStats s = resampler.stats();
  EXPECT_EQ(s.dropped, 0u);
  EXPECT_GT(s.skipped, 6000u);
  const size_t music =
      size_t(std::find_if(out.begin(), out.end(), [](int16_t v) { return v != 0; }) - out.begin());
  EXPECT_LT(music, 2000u);
  // Every music sample plays: from the fade-in on, the level holds.
  EXPECT_TRUE(std::all_of(out.begin() + long(music) + 48, out.end(),
                          [](int16_t v) { return std::abs(v - (0x20 << 8)) <= 0x20 * 256 / 50; }));
}

TEST(StreamResampler, TheLevelScalesTheOutputAndAMuteGlides) {
  AudioFifo fifo(1 << 14);
  StreamResampler resampler(fifo, 16000, 48000, 240);
  resampler.set_level(0.5);
  std::vector<uint8_t> in(8000, 0xc0);
  push_chunks(fifo, in);
  std::vector<int16_t> out;
  for (int i = 0; i < 4; ++i) play(resampler, 256, out);
  EXPECT_EQ(out.back(), 0x20 << 8);
  const size_t muted_from = out.size();
  resampler.set_level(0);
  for (int i = 0; i < 4; ++i) play(resampler, 256, out);
  EXPECT_EQ(out.back(), 0);
  EXPECT_NE(out[muted_from + 48], 0);  // 1 ms after the mute: still on the way down
  EXPECT_LE(largest_step(out), kClick);
}

}  // namespace
}  // namespace zeb4::host
