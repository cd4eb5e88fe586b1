// The system BIOS: the interrupt vector table and data area it sets up, the
// timer interrupt (INT 08h), the microsecond wait (INT 15h 86h) and the
// keyboard services (INT 16h 00h/01h). Also the program segment prefix DOS
// builds before the program starts.
#include <algorithm>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/pic8259.h"
#include "platform/scheduler.h"

namespace zeb4::platform {

namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kUserTimerVector = 0x1c;
constexpr uint8_t kFirstIrqVector = 0x08;
constexpr uint8_t kLastIrqVector = 0x0f;
// Lines the BIOS leaves unmasked: timer, keyboard, cascade, floppy.
constexpr uint8_t kBiosInterruptMask = 0xb8;
constexpr uint32_t kBdaMemorySizeKb = 0x0413;
constexpr uint16_t kConventionalKb = 640;

// Service vectors: the magazine reaches these services through the Machine's
// operations; the vectors point at the platform's code so that they look as
// they do under DOS.
struct ServiceVector {
  uint8_t vector;
  const char* name;
};
constexpr ServiceVector kServiceVectors[] = {
    {0x10, "video bios"},    {0x15, "system services"}, {0x16, "keyboard services"},
    {0x20, "dos terminate"}, {0x21, "dos services"},    {0x33, "mouse driver"},
};

// Program segment prefix.
constexpr uint16_t kPspTerminate = 0x00;    // INT 20h
constexpr uint16_t kPspMemoryTop = 0x02;    // first segment beyond the program's memory
constexpr uint16_t kPspCommandTail = 0x80;  // length byte, text, CR
constexpr size_t kMaxCommandTail = 126;
constexpr uint8_t kCarriageReturn = 0x0d;

}  // namespace

void Machine::set_up_bios() {
  const FarPtr iret = install_native("iret", [] {});
  for (int n = 0; n < 256; ++n) write_vector(uint8_t(n), iret.packed());
  // Hardware interrupts nobody claims are ended, so that they do not block
  // the lines below them.
  const FarPtr irq_default =
      install_native("bios irq default", [this] { pic_->end_of_interrupt(); });
  for (int n = kFirstIrqVector; n <= kLastIrqVector; ++n)
    write_vector(uint8_t(n), irq_default.packed());
  write_vector(kTimerVector, install_native("bios timer", [this] { bios_timer_tick(); }).packed());
  bios_iret_ = install_native("bios user timer", [] {}).packed();
  write_vector(kUserTimerVector, bios_iret_);
  for (const ServiceVector& s : kServiceVectors)
    write_vector(s.vector, install_native(s.name, [] {}).packed());

  memory_->write16(kBdaMemorySizeKb, kConventionalKb);
  memory_->write32(kBiosTickCount, 0);
  memory_->write8(kBiosMidnightFlag, 0);
  keyboard_->reset_buffer();
  pic_->write(Pic8259::kDataPort, kBiosInterruptMask);
}

void Machine::set_up_psp() {
  const uint32_t psp = uint32_t{config_.psp_segment} << 4;
  memory_->write8(psp + kPspTerminate, 0xcd);
  memory_->write8(psp + kPspTerminate + 1, 0x20);
  memory_->write16(psp + kPspMemoryTop,
                   uint16_t(std::min<uint32_t>(
                       uint32_t{config_.psp_segment} + config_.conventional_paragraphs, 0xa000)));
  const std::string& tail = config_.command_tail;
  const size_t length = std::min(tail.size(), kMaxCommandTail);
  memory_->write8(psp + kPspCommandTail, uint8_t(length));
  for (size_t i = 0; i < length; ++i)
    memory_->write8(psp + kPspCommandTail + 1 + uint32_t(i), uint8_t(tail[i]));
  memory_->write8(psp + kPspCommandTail + 1 + uint32_t(length), kCarriageReturn);
}

// INT 08h: count the tick, give the program its INT 1Ch, end the interrupt.
void Machine::bios_timer_tick() {
  uint32_t count = memory_->read32(kBiosTickCount) + 1;
  if (count >= kBiosTicksPerDay) {
    count = 0;
    memory_->write8(kBiosMidnightFlag, 1);
  }
  memory_->write32(kBiosTickCount, count);
  call_interrupt(kUserTimerVector);
  pic_->end_of_interrupt();
}

void Machine::bios_wait_us(uint32_t microseconds) {
  const Nanos target = now() + Nanos{microseconds} * kNanosPerMicro;
  operation(kServiceCost);
  while (now() < target) idle_until(target);
}

std::optional<uint16_t> Machine::bios_key_peek() {
  operation(kServiceCost);
  keyboard_->note_asked();
  if (keyboard_->key_waiting()) {
    last_empty_peek_ = -1;
    return keyboard_->peek();
  }
  // Polled again right after an empty answer: the program is waiting for
  // input, so let time run on to whatever comes next instead of spinning.
  idle_if_polled_again(last_empty_peek_);
  if (!keyboard_->key_waiting()) return std::nullopt;
  return keyboard_->peek();
}

void Machine::idle_if_polled_again(Nanos& last) {
  if (last >= 0 && now() - last <= kTightPollGap) idle_step();
  last = now();
}

void Machine::idle_step() {
  idle_until(scheduler_->is_real() ? kNever : now() + kIdlePollStep);
}

void Machine::wait_for_key() {
  for (;;) {
    keyboard_->note_asked();
    if (keyboard_->peek()) return;
    idle_step();
  }
}

uint16_t Machine::bios_key_read() {
  operation(kServiceCost);
  console_pending_.clear();
  wait_for_key();
  return *keyboard_->take();
}

}  // namespace zeb4::platform
