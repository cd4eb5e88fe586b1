// Sound output on the emulated PC in virtual time: the card found through
// its ports, the ring played by DMA channel 1, refilled from INT 1Ch.
#include "music/sound_output.h"

#include <gtest/gtest.h>

#include <random>

#include "music/loader.h"
#include "music/mod_file.h"
#include "music/music.h"
#include "platform/dma8237.h"
#include "platform/sb_dsp.h"

namespace zeb4::music::test {
namespace {

using platform::kNanosPerMilli;
using platform::kNanosPerSecond;

// A song that never repeats a 1024-sample stretch: a long looping sample of
// noise under changing notes, arpeggio and vibrato.
ModFile busy_song() {
  ModFile mod;
  std::mt19937 random(7);
  std::vector<uint8_t> noise(20000);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  mod.samples = {{noise, 48, 0, 20000},
                 {std::vector<uint8_t>(noise.begin(), noise.begin() + 6000), 64, 2000, 4000}};
  constexpr uint16_t kNotes[] = {428, 381, 339, 320, 285, 254, 226, 214};
  for (int r = 0; r < 64; ++r) {
    mod.cell(0, r, 0, kNotes[r % 8], 1, 0x0, r % 2 ? 0x37 : 0);
    if (r % 4 == 0)
      mod.cell(0, r, 1, static_cast<uint16_t>(kNotes[(r / 4) % 8] * 2 - 1), 2, 0x4, 0x46);
  }
  mod.cell(0, 0, 2, 0, 0, 0xf, 0x05);
  return mod;
}

struct Rig {
  TempDir dir;
  CaptureHost host;
  platform::Machine pc;
  Music music;
  int refills = 0;
  bool hold_back = false;  // ticks come, but the refill is held back

  explicit Rig(platform::MachineConfig config = {}, const ModFile& mod = busy_song())
      : pc(
            [&] {
              dir.write("SONG.MOD", mod.bytes());
              config.dos_directory = dir.path();
              config.time_mode = platform::TimeMode::kVirtual;
              return config;
            }(),
            &host) {
    shrink_program(pc);
    EXPECT_TRUE(load_module(pc, music, "SONG.MOD", 0));
    music.mix_rate = 16000;
  }
  // The main sequence's part: the timer-tick handler on INT 1Ch.
  void install_tick() {
    const auto handler = pc.install_native("timer tick", [this] {
      if (hold_back) return;
      const uint16_t before = music.output.half_to_fill;
      refill(pc, music);
      refills += music.output.half_to_fill != before;
    });
    pc.write_vector(kTimerTickVector, handler.packed());
  }
  void run_for(platform::Nanos t) {
    const platform::Nanos end = pc.now() + t;
    while (pc.now() < end) pc.idle_until(end);
  }
  std::vector<uint8_t> ring() {
    const uint8_t* r = pc.ptr(music.output.ring);
    return {r, r + kRingBytes};
  }
};

// What fill_output gives for the same module in requests of 1024.
std::vector<uint8_t> reference_stream(const ModFile& mod, size_t n) {
  TempDir dir;
  dir.write("SONG.MOD", mod.bytes());
  platform::Machine pc(config_in(dir));
  shrink_program(pc);
  Music music;
  EXPECT_TRUE(load_module(pc, music, "SONG.MOD", 0));
  music.mix_rate = 16000;
  reset_player(music);
  reset_mixer(music);
  std::vector<uint8_t> out(n + kHalfBytes);
  for (size_t done = 0; done < n; done += kHalfBytes)
    fill_output(pc, music, out.data() + done, kHalfBytes);
  out.resize(n);
  return out;
}

TEST(DetectCard, FindsBasePortAndIrq) {
  const struct {
    uint16_t base;
    uint8_t irq;
  } kCases[] = {{0x210, 2}, {0x220, 5}, {0x240, 3}, {0x260, 7}, {0x260, 5}};
  for (const auto& c : kCases) {
    platform::MachineConfig config;
    config.sound_card_base = c.base;
    config.sound_card_irq = c.irq;
    Rig rig(config);
    const uint8_t mask = rig.pc.in8(kPicMask);
    std::array<uint32_t, 4> vectors{};
    for (size_t i = 0; i < 4; ++i)
      vectors[i] = rig.pc.read_vector(uint8_t(kIrqVectorBase + kProbeIrqs[i]));
    detect_card(rig.pc, rig.music);
    EXPECT_EQ(rig.music.output.base_port, c.base);
    EXPECT_EQ(rig.music.output.card_irq, c.irq);
    // Probe vectors and mask are back as they were.
    EXPECT_EQ(rig.pc.in8(kPicMask), mask);
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(rig.pc.read_vector(uint8_t(kIrqVectorBase + kProbeIrqs[i])), vectors[i]);
    EXPECT_TRUE(rig.pc.interrupts_enabled());
  }
}

TEST(DetectCard, FailureMessageAndStatusOne) {
  const std::string kMessage =
      "Sound Blaster not found or IRQ error.\r\nTry running by typing \"ZEB-4 nosb\" to disable "
      "sound\n\r";
  platform::MachineConfig no_card;
  no_card.sound_card_present = false;
  platform::MachineConfig other_line;  // answers, but on a line the probe does not hook
  other_line.sound_card_irq = 4;
  for (const auto& config : {no_card, other_line}) {
    Rig rig(config);
    const uint8_t mask = rig.pc.in8(kPicMask);
    try {
      detect_card(rig.pc, rig.music);
      ADD_FAILURE() << "detect card returned";
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(rig.host.console, kMessage);
    EXPECT_EQ(rig.pc.in8(kPicMask), mask);
  }
}

TEST(SoundOutput, StartAndStopOnIrqFive) {
  for (uint8_t before : {uint8_t{0xb8}, uint8_t{0x98}}) {  // the card's line masked, and not
    Rig rig;
    detect_card(rig.pc, rig.music);
    ASSERT_EQ(rig.music.output.card_irq, 5);
    rig.pc.out8(kPicMask, before);
    const uint32_t card_vector = rig.pc.read_vector(0x0d);
    const uint32_t timer_vector = rig.pc.read_vector(kTimerTickVector);
    start_output(rig.pc, rig.music);
    EXPECT_EQ(rig.pc.read_vector(0x0d), rig.music.output.card_handler.packed());
    EXPECT_EQ(rig.pc.in8(kPicMask), before & ~0x20);
    EXPECT_TRUE(rig.pc.interrupts_enabled());
    ASSERT_NE(rig.pc.dsp(), nullptr);
    EXPECT_TRUE(rig.pc.dsp()->playing());
    EXPECT_EQ(rig.pc.dsp()->time_constant(), 0xc2);
    const auto& dma = rig.pc.dma().channel(1);
    EXPECT_EQ(dma.mode, kDmaModePlayChannel1);
    EXPECT_FALSE(dma.masked);
    EXPECT_EQ(dma.base_count, kRingBytes - 1);
    EXPECT_EQ(uint32_t{dma.page} << 16 | dma.base_address, rig.music.output.ring.linear());
    EXPECT_EQ(rig.ring(), std::vector<uint8_t>(kRingBytes, 0x80));

    rig.install_tick();
    rig.run_for(500 * kNanosPerMilli);
    rig.pc.write_vector(kTimerTickVector,
                        timer_vector);  // the main sequence removes its hook first
    stop_output(rig.pc, rig.music);
    EXPECT_EQ(rig.pc.in8(kPicMask), before | 0x20);
    EXPECT_EQ(rig.pc.read_vector(0x0d), card_vector);
    EXPECT_EQ(rig.pc.read_vector(kTimerTickVector), timer_vector);
    EXPECT_FALSE(rig.pc.dsp()->playing());
    EXPECT_FALSE(rig.pc.dsp()->speaker_on());
    EXPECT_GT(rig.refills, 0);
  }
}

TEST(SoundOutput, RingKeepsClearOfA64KBoundary) {
  const struct {
    uint32_t area, ring;
    uint8_t page;
  } kCases[] = {{0x10000 - 1000, 0x10000, 1}, {0x10000 - 2048, 0x10000 - 2048, 0}};
  for (const auto& c : kCases) {
    Rig rig;
    detect_card(rig.pc, rig.music);
    rig.music.output.reserved_area =
        platform::FarPtr{uint16_t(c.area & 0xf), uint16_t(c.area >> 4)};
    start_output(rig.pc, rig.music);
    EXPECT_EQ(rig.music.output.ring.linear(), c.ring);
    EXPECT_EQ(rig.pc.dma().channel(1).page, c.page);
    EXPECT_EQ(rig.pc.dma().channel(1).base_address, c.ring & 0xffff);
    rig.install_tick();
    rig.run_for(kNanosPerSecond);
    EXPECT_GT(rig.refills, 10);
  }
}

TEST(SoundOutput, RingIsInTheProgramImage) {
  Rig rig;
  detect_card(rig.pc, rig.music);
  start_output(rig.pc, rig.music);
  const uint32_t image = rig.pc.program_image().linear();
  EXPECT_GE(rig.music.output.ring.linear(), image);
  EXPECT_LE(rig.music.output.ring.linear() + kRingBytes, image + kReservedAreaBytes);
}

// The key property: after the ring's first pass of silence, the DSP plays
// exactly what fill output gives in requests of 1024.
TEST(SoundOutput, DspStreamEqualsFillOutput) {
  const ModFile mod = busy_song();
  Rig rig(platform::MachineConfig{}, mod);
  detect_card(rig.pc, rig.music);
  start_output(rig.pc, rig.music);
  rig.install_tick();
  rig.run_for(10 * kNanosPerSecond);  // past two 65536-byte transfers
  const std::vector<uint8_t>& audio = rig.host.audio;
  EXPECT_EQ(rig.host.rate, 16129u);
  ASSERT_GT(audio.size(), 150'000u);
  EXPECT_EQ(std::vector<uint8_t>(audio.begin(), audio.begin() + kRingBytes),
            std::vector<uint8_t>(kRingBytes, 0x80));
  const std::vector<uint8_t> played(audio.begin() + kRingBytes, audio.end());
  EXPECT_TRUE(played == reference_stream(mod, played.size())) << "the streams differ";
  // Every half was refilled once per pass.
  EXPECT_GE(rig.refills * size_t{kHalfBytes}, played.size());
  EXPECT_LE(rig.refills * size_t{kHalfBytes}, played.size() + kRingBytes);
}

// Refills held back for a while: the DMA replays what the ring holds, and
// once ticks refill again the song goes on where it was, losing nothing.
TEST(SoundOutput, LateTickReplaysAndLosesNothing) {
  const ModFile mod = busy_song();
  Rig rig(platform::MachineConfig{}, mod);
  detect_card(rig.pc, rig.music);
  start_output(rig.pc, rig.music);
  rig.install_tick();
  rig.run_for(kNanosPerSecond);
  rig.hold_back = true;
  rig.run_for(300 * kNanosPerMilli);
  rig.hold_back = false;
  rig.run_for(kNanosPerSecond);

  const std::vector<uint8_t>& audio = rig.host.audio;
  std::vector<std::vector<uint8_t>>
      fresh;  // halves in the order they were played, replays left out
  int replays = 0;
  std::vector<std::vector<uint8_t>> halves;
  for (size_t at = kRingBytes; at + kHalfBytes <= audio.size(); at += kHalfBytes) {
    halves.emplace_back(audio.begin() + static_cast<std::ptrdiff_t>(at),
                        audio.begin() + static_cast<std::ptrdiff_t>(at + kHalfBytes));
    const size_t n = halves.size();
    if (n > 2 && halves[n - 1] == halves[n - 3]) {
      ++replays;
    } else {
      fresh.push_back(halves.back());
    }
  }
  EXPECT_GE(replays, 4);
  const std::vector<uint8_t> reference = reference_stream(mod, fresh.size() * kHalfBytes);
  for (size_t i = 0; i < fresh.size(); ++i) {
    ASSERT_TRUE(std::equal(fresh[i].begin(), fresh[i].end(),
                           reference.begin() + static_cast<std::ptrdiff_t>(i * kHalfBytes)))
        << "half " << i;
  }
}

// A DSP that does not answer the reset in start output: everything is in
// place, nothing plays, nothing is reported, the song does not move.
TEST(SoundOutput, DspThatDoesNotAnswerPlaysNothing) {
  Rig rig;
  detect_card(rig.pc, rig.music);
  rig.music.output.base_port = 0x210;  // no card there
  const uint8_t mask = rig.pc.in8(kPicMask);
  start_output(rig.pc, rig.music);
  EXPECT_FALSE(rig.music.output.dsp_playing);
  EXPECT_FALSE(rig.pc.dsp()->playing());
  EXPECT_EQ(rig.pc.read_vector(0x0d), rig.music.output.card_handler.packed());
  EXPECT_EQ(rig.pc.in8(kPicMask), mask & ~0x20);
  EXPECT_TRUE(rig.pc.interrupts_enabled());
  const PlayerState reset = rig.music.player;
  rig.install_tick();
  rig.run_for(kNanosPerSecond);
  EXPECT_EQ(rig.refills, 0);
  EXPECT_TRUE(rig.host.audio.empty());
  EXPECT_EQ(rig.music.player, reset);
  EXPECT_TRUE(rig.host.console.empty());
}

TEST(SoundOutput, SongAdvancesOnlyAsSamplesArePulled) {
  Rig rig;
  detect_card(rig.pc, rig.music);
  start_output(rig.pc, rig.music);
  const PlayerState reset = rig.music.player;
  rig.run_for(2 * kNanosPerSecond);  // no timer-tick handler: nothing pulled
  EXPECT_EQ(rig.music.player, reset);
  rig.install_tick();
  rig.run_for(2 * kNanosPerSecond);
  EXPECT_NE(rig.music.player, reset);

  // The player stands where fill output of the same number of samples puts it.
  TempDir dir;
  dir.write("SONG.MOD", busy_song().bytes());
  platform::Machine pc(config_in(dir));
  shrink_program(pc);
  Music offline;
  ASSERT_TRUE(load_module(pc, offline, "SONG.MOD", 0));
  reset_player(offline);
  reset_mixer(offline);
  std::vector<uint8_t> sink(kHalfBytes);
  for (int i = 0; i < rig.refills; ++i) fill_output(pc, offline, sink.data(), kHalfBytes);
  EXPECT_EQ(rig.music.player, offline.player);
  EXPECT_EQ(rig.music.channels[0].position, offline.channels[0].position);
}

}  // namespace
}  // namespace zeb4::music::test
