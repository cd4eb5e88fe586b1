#include "music/sound_output.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "music/machine_memory.h"
#include "music/mixer.h"
#include "music/replayer.h"

namespace zeb4::music {

namespace {

using platform::FarPtr;
using platform::Machine;

uint8_t irq_bit(uint16_t irq) {
  return static_cast<uint8_t>(1u << irq);
}
uint8_t card_vector(uint16_t irq) {
  return static_cast<uint8_t>(kIrqVectorBase + irq);
}

// The handlers capture the machine and the Music record, so they are made
// once for each pair and their far addresses kept.
void install_handlers(Machine& pc, Music& music) {
  SoundOutput& out = music.output;
  if (out.handlers_machine == &pc) return;
  out.handlers_machine = &pc;
  out.card_handler = pc.install_native("sound card interrupt", [&pc, &music] {
    const uint16_t base = music.output.base_port;
    pc.in8(static_cast<uint16_t>(base + kDspReadStatus));  // acknowledge
    // The next 65536-byte transfer; the auto-initialised ring needs nothing.
    if (dsp_write(pc, base, kDspSingleCycleOutput) && dsp_write(pc, base, kTransferLengthLow)) {
      dsp_write(pc, base, kTransferLengthHigh);
    }
    pc.out8(kPicCommand, kEndOfInterrupt);
  });
  for (size_t i = 0; i < kProbeIrqs.size(); ++i) {
    const uint8_t irq = kProbeIrqs[i];
    out.probe_handlers[i] =
        pc.install_native("sound card IRQ probe " + std::to_string(irq), [&pc, &music, irq] {
          music.output.card_irq = irq;
          pc.in8(static_cast<uint16_t>(music.output.base_port + kDspReadStatus));
          pc.out8(kPicCommand, kEndOfInterrupt);
        });
  }
}

[[noreturn]] void card_not_found(Machine& pc) {
  pc.dos_print(kCardMessage);
  pc.dos_exit(kFailureStatus);
}

// Sends the command bytes; false at the first byte the DSP does not take.
bool dsp_send(Machine& pc, uint16_t base, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) {
    if (!dsp_write(pc, base, b)) return false;
  }
  return true;
}

}  // namespace

void detect_card(Machine& pc, Music& music) {
  SoundOutput& out = music.output;
  out.base_port = find_base_port(pc);
  if (out.base_port == 0) card_not_found(pc);

  install_handlers(pc, music);
  pc.cli();
  const uint8_t saved_mask = pc.in8(kPicMask);
  pc.out8(kPicMask, kAllLinesMasked);
  std::array<uint32_t, kProbeIrqs.size()> saved_vectors{};
  for (size_t i = 0; i < kProbeIrqs.size(); ++i) {
    saved_vectors[i] = pc.read_vector(card_vector(kProbeIrqs[i]));
    pc.write_vector(card_vector(kProbeIrqs[i]), out.probe_handlers[i].packed());
  }
  pc.out8(kPicMask, static_cast<uint8_t>(saved_mask & kProbeLinesOpen));
  pc.sti();

  out.card_irq = 0;
  if (dsp_write(pc, out.base_port, kDspForceInterrupt)) {
    for (uint32_t poll = 0; poll < kIrqProbePolls && out.card_irq == 0; ++poll) {
      // Each poll is one harmless bus cycle (the mask register), during
      // which the machine delivers a pending interrupt.
      pc.in8(kPicMask);
    }
  }

  pc.out8(kPicMask, saved_mask);
  pc.cli();
  for (size_t i = 0; i < kProbeIrqs.size(); ++i) {
    pc.write_vector(card_vector(kProbeIrqs[i]), saved_vectors[i]);
  }
  pc.sti();
  if (out.card_irq == 0) card_not_found(pc);
}

void start_output(Machine& pc, Music& music) {
  SoundOutput& out = music.output;
  reset_player(music);
  reset_mixer(music);
  install_handlers(pc, music);

  pc.cli();
  out.saved_mask = pc.in8(kPicMask);
  pc.out8(kPicMask, kAllLinesMasked);
  out.half_to_fill = 0;

  const FarPtr area = out.reserved_area.is_null() ? pc.program_image() : out.reserved_area;
  const uint32_t ring = ring_address(area.linear());
  out.ring = FarPtr{static_cast<uint16_t>(ring & 0xf), static_cast<uint16_t>(ring >> 4)};
  const auto page = static_cast<uint8_t>(ring >> 16);
  const auto offset = static_cast<uint16_t>(ring & 0xffff);
  constexpr uint16_t kLastByte = kRingBytes - 1;

  pc.out8(kDmaSingleMask, kDmaMaskChannel1);
  pc.out8(kDmaClearFlipFlop, 0x00);
  pc.out8(kDmaChannel1Address, static_cast<uint8_t>(offset & 0xff));
  pc.out8(kDmaChannel1Address, static_cast<uint8_t>(offset >> 8));
  pc.out8(kDmaChannel1Page, page);
  pc.out8(kDmaChannel1Count, static_cast<uint8_t>(kLastByte & 0xff));
  pc.out8(kDmaChannel1Count, static_cast<uint8_t>(kLastByte >> 8));
  pc.out8(kDmaMode, kDmaModePlayChannel1);
  pc.out8(kDmaSingleMask, kDmaUnmaskChannel1);

  std::memset(pc.ptr(out.ring), kSilence, kRingBytes);

  out.saved_card_vector = pc.read_vector(card_vector(out.card_irq));
  pc.write_vector(card_vector(out.card_irq), out.card_handler.packed());
  out.saved_timer_vector = pc.read_vector(kTimerTickVector);

  // A DSP that does not answer the reset, or stops taking bytes, leaves
  // everything in place and plays nothing.
  out.dsp_playing = dsp_reset(pc, out.base_port) &&
                    dsp_send(pc, out.base_port,
                             {kDspSpeakerOn, kDspSetTimeConstant, time_constant(music.mix_rate),
                              kDspSingleCycleOutput, kTransferLengthLow, kTransferLengthHigh});

  pc.out8(kPicMask, static_cast<uint8_t>(out.saved_mask & ~irq_bit(out.card_irq)));
  pc.sti();
}

void stop_output(Machine& pc, Music& music) {
  SoundOutput& out = music.output;
  pc.cli();
  const uint8_t mask = pc.in8(kPicMask);
  pc.out8(kPicMask, kAllLinesMasked);
  pc.write_vector(card_vector(out.card_irq), out.saved_card_vector);
  pc.write_vector(kTimerTickVector, out.saved_timer_vector);
  dsp_send(pc, out.base_port, {kDspHaltDma, kDspSpeakerOff});
  out.dsp_playing = false;
  pc.out8(kPicMask, static_cast<uint8_t>(mask | irq_bit(out.card_irq)));
  pc.sti();
}

void refill(Machine& pc, Music& music) {
  SoundOutput& out = music.output;
  // The count in one pair of reads, low byte first: the byte pointer ends
  // where it began.
  const uint8_t low = pc.in8(kDmaChannel1Count);
  const uint8_t high = pc.in8(kDmaChannel1Count);
  const auto count = static_cast<uint16_t>(high << 8 | low);
  // Each half is refilled once per pass, while the DMA reads the other one.
  const int half = half_due(count, out.half_to_fill);
  if (half < 0) return;
  fill_output(music, MachineMemory(pc), pc.ptr(out.ring) + half * kHalfBytes, kHalfBytes);
  out.half_to_fill = half == 0 ? 1 : 0;
}

}  // namespace zeb4::music
