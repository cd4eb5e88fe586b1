#include "platform/pic8259.h"

#include "platform/io_bus.h"

namespace zeb4::platform {

namespace {

// Command port bit patterns.
constexpr uint8_t kIcw1 = 0x10;  // bit 4: start of initialisation
constexpr uint8_t kIcw1NeedsIcw4 = 0x01;
constexpr uint8_t kIcw1Single = 0x02;
constexpr uint8_t kOcw3 = 0x08;              // bits 4-3 = 01: OCW3
constexpr uint8_t kOcw3ReadRegister = 0x02;  // with bit 0: 1 = ISR, 0 = IRR
constexpr uint8_t kOcw2Kind = 0xe0;          // bits 7-5 of OCW2
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kSpecificEoi = 0x60;  // low three bits: the line

constexpr uint8_t bit(int line) {
  return uint8_t(1u << line);
}

// Fixed priority: the lowest-numbered set bit, or 8 if none.
int highest(uint8_t bits) {
  for (int line = 0; line < 8; ++line)
    if (bits & bit(line)) return line;
  return 8;
}

}  // namespace

void Pic8259::attach(IoBus& bus) {
  bus.map(
      kCommandPort, kDataPort, [this](uint16_t port) { return read(port); },
      [this](uint16_t port, uint8_t value) { write(port, value); });
}

void Pic8259::write(uint16_t port, uint8_t value) {
  if (port == kCommandPort)
    write_command(value);
  else
    write_data(value);
}

uint8_t Pic8259::read(uint16_t port) {
  if (port == kDataPort) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic8259::write_command(uint8_t value) {
  if (value & kIcw1) {
    // Initialisation clears the mask and everything in service.
    irr_ = isr_ = imr_ = 0;
    read_isr_ = false;
    init_needs_mode_ = value & kIcw1NeedsIcw4;
    init_single_ = value & kIcw1Single;
    init_step_ = InitStep::kVectorBase;
    return;
  }
  if ((value & 0x18) == kOcw3) {
    if (value & kOcw3ReadRegister) read_isr_ = value & 0x01;
    return;
  }
  switch (value & kOcw2Kind) {
    case kNonSpecificEoi:
      end_of_interrupt();
      break;
    case kSpecificEoi:
      isr_ &= uint8_t(~bit(value & 0x07));
      break;
    default:  // rotation commands: the BIOS and the magazine keep fixed priority
      break;
  }
}

void Pic8259::write_data(uint8_t value) {
  switch (init_step_) {
    case InitStep::kNone:
      imr_ = value;
      return;
    case InitStep::kVectorBase:
      vector_base_ = value & 0xf8;
      init_step_ = init_single_ ? (init_needs_mode_ ? InitStep::kMode : InitStep::kNone)
                                : InitStep::kCascade;
      return;
    case InitStep::kCascade:
      init_step_ = init_needs_mode_ ? InitStep::kMode : InitStep::kNone;
      return;
    case InitStep::kMode:
      init_step_ = InitStep::kNone;
      return;
  }
}

void Pic8259::raise(uint8_t irq) {
  irr_ |= bit(irq & 7);
}

std::optional<uint8_t> Pic8259::pending_irq() const {
  if ((irr_ & ~imr_) == 0) return std::nullopt;  // the usual answer, asked between operations
  const int request = highest(uint8_t(irr_ & ~imr_));
  if (request == 8 || request >= highest(isr_)) return std::nullopt;
  return uint8_t(request);
}

std::optional<uint8_t> Pic8259::acknowledge() {
  const auto irq = pending_irq();
  if (!irq) return std::nullopt;
  irr_ &= uint8_t(~bit(*irq));
  isr_ |= bit(*irq);
  return uint8_t(vector_base_ + *irq);
}

void Pic8259::end_of_interrupt() {
  const int line = highest(isr_);
  if (line < 8) isr_ &= uint8_t(~bit(line));
}

}  // namespace zeb4::platform
