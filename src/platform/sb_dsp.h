// The Sound Blaster's digital sound processor: the reset handshake, the
// write and read-buffer status ports, and 8-bit single-cycle DMA output at
// the rate of the time constant. Bytes are pulled through the 8237 at their
// own machine times and handed, in order, to an audio sink; the interrupt
// comes when the programmed length has been transferred.
//
// The transfer is computed from time when it is looked at (a DMA or DSP
// port access, the end of the transfer, the host taking the sound), in runs
// of bytes, not by a wake-up per byte or per chunk.
//
// Owned by the Machine (absent when the host has no audio). The program
// drives it through its ports only.
//
// Facts and their sources: docs/hardware.md, "Sound Blaster DSP".
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/types.h"

namespace zeb4::platform {

class Dma8237;
class IoBus;
class Pic8259;
class Scheduler;

// Port map, relative to the base port.
inline constexpr uint16_t kDspReset = 0x06;  // write 1, wait >= 3 us, write 0
inline constexpr uint16_t kDspReadData = 0x0a;
inline constexpr uint16_t kDspWriteStatus = 0x0c;  // read: bit 7 set = busy; write: command/data
inline constexpr uint16_t kDspReadStatus = 0x0e;   // bit 7 set = data ready; read acknowledges

// Commands.
inline constexpr uint8_t kDspDirectOutput = 0x10;
inline constexpr uint8_t kDspSingleCycleOutput = 0x14;
inline constexpr uint8_t kDspTimeConstant = 0x40;
inline constexpr uint8_t kDspHaltDma = 0xd0;
inline constexpr uint8_t kDspSpeakerOn = 0xd1;
inline constexpr uint8_t kDspSpeakerOff = 0xd3;
inline constexpr uint8_t kDspContinueDma = 0xd4;
inline constexpr uint8_t kDspSpeakerStatus = 0xd8;
inline constexpr uint8_t kDspVersion = 0xe1;
inline constexpr uint8_t kDspForceInterrupt = 0xf2;

inline constexpr uint8_t kDspReady = 0xaa;  // the answer to a reset

// The emulated card's default settings (the host's --sb-base and --sb-irq
// choose others): base port 220h, IRQ 5, DMA channel 1.
inline constexpr uint16_t kDefaultSoundCardBase = 0x220;
inline constexpr uint8_t kDefaultSoundCardIrq = 5;

struct SbDspConfig {
  uint16_t base = kDefaultSoundCardBase;
  uint8_t irq = kDefaultSoundCardIrq;
  uint8_t dma_channel = 1;
};

class SbDsp {
 public:
  using AudioSink =
      std::function<void(const uint8_t* samples, size_t count, uint32_t rate_hz, Nanos first)>;

  static constexpr Nanos kMinResetPulse = 3 * kNanosPerMicro;
  static constexpr Nanos kResetAnswerDelay = 20 * kNanosPerMicro;
  static constexpr Nanos kWriteBusyTime = 4 * kNanosPerMicro;

  SbDsp(SbDspConfig config, Scheduler& scheduler, Pic8259& pic, Dma8237& dma);
  void attach(IoBus& bus);
  void set_audio_sink(AudioSink sink) { sink_ = std::move(sink); }
  // Real time: the sink is handed the bytes played by the host clock only,
  // not those the machine, running ahead of the clock, has already played:
  // a host then gets its sound as evenly as a card would play it. Without a
  // horizon (virtual time) every played byte is handed over at once.
  void set_hand_over_horizon(std::function<Nanos()> horizon) { horizon_ = std::move(horizon); }

  uint8_t read(uint16_t port);
  void write(uint16_t port, uint8_t value);
  // Pulls every byte that is due by now through DMA and hands the played
  // bytes to the sink (runs before DMA register accesses, at the end of a
  // transfer, and whenever the machine wants the sound up to date).
  void catch_up();

  const SbDspConfig& config() const { return config_; }
  bool playing() const { return playing_; }
  bool speaker_on() const { return speaker_on_; }
  bool interrupt_pending() const { return interrupt_pending_; }
  uint8_t time_constant() const { return time_constant_; }
  uint32_t rate_hz() const { return uint32_t(1'000'000 / (256 - time_constant_)); }
  // Sample period: 256 - time constant microseconds, exactly.
  Nanos sample_period() const { return Nanos{256 - time_constant_} * kNanosPerMicro; }

 private:
  void reset_state();
  void command_byte(uint8_t value);
  void run_command();
  void raise_interrupt();
  void take_answer();
  void emit(uint8_t sample, Nanos at);
  void transfer_due(Nanos now);
  void hand_over();  // the played bytes up to the horizon
  void flush();      // every played byte
  void reschedule();

  SbDspConfig config_;
  Scheduler& scheduler_;
  Pic8259& pic_;
  Dma8237& dma_;
  AudioSink sink_;
  std::function<Nanos()> horizon_;

  bool reset_asserted_ = false;
  Nanos reset_pulse_start_ = 0;
  Nanos answer_at_ = kNever;
  std::deque<uint8_t> read_buffer_;
  uint8_t last_read_ = 0xff;
  Nanos busy_until_ = 0;

  uint8_t command_ = 0;
  uint8_t arguments_needed_ = 0;
  std::vector<uint8_t> arguments_;

  uint8_t time_constant_ = 0;
  bool speaker_on_ = false;
  bool interrupt_pending_ = false;
  bool playing_ = false;
  uint32_t bytes_left_ = 0;
  Nanos next_byte_time_ = 0;

  std::vector<uint8_t> output_;
  Nanos output_first_ = 0;  // the machine time of output_[0]
  Nanos output_period_ = 0;
  uint32_t output_rate_ = 0;
};

}  // namespace zeb4::platform
