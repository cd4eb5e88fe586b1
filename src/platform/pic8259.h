// The master 8259 interrupt controller: interrupt requests (IRR), the
// in-service register (ISR), the mask (IMR), fixed priority (IRQ 0 highest)
// and the non-specific end of interrupt. IRQ n arrives on vector base + n
// (08h + n after the BIOS set-up).
//
// Owned by the Machine. Devices raise their lines; the machine asks for the
// next deliverable vector between two operations of the main flow.
//
// Facts and their sources: docs/hardware.md, "8259 interrupt controller".
#pragma once

#include <cstdint>
#include <optional>

namespace zeb4::platform {

class IoBus;

class Pic8259 {
 public:
  static constexpr uint16_t kCommandPort = 0x20;  // OCW2/OCW3, ICW1; read IRR or ISR
  static constexpr uint16_t kDataPort = 0x21;     // IMR; ICW2-ICW4 during initialisation
  static constexpr uint8_t kBiosVectorBase = 0x08;

  void attach(IoBus& bus);
  void write(uint16_t port, uint8_t value);
  uint8_t read(uint16_t port);

  // An edge on line `irq`: the request stays latched until acknowledged.
  void raise(uint8_t irq);
  // The highest-priority request that is unmasked and above everything in
  // service, if any.
  std::optional<uint8_t> pending_irq() const;
  // INTA: moves the pending request into service and returns its vector.
  std::optional<uint8_t> acknowledge();
  void end_of_interrupt();  // non-specific EOI: the highest line in service

  uint8_t mask() const { return imr_; }
  uint8_t requests() const { return irr_; }
  uint8_t in_service() const { return isr_; }

 private:
  enum class InitStep : uint8_t { kNone, kVectorBase, kCascade, kMode };
  void write_command(uint8_t value);
  void write_data(uint8_t value);

  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0;  // the BIOS leaves lines it does not use masked; Machine sets it
  uint8_t vector_base_ = kBiosVectorBase;
  bool read_isr_ = false;  // OCW3: port 20h reads ISR instead of IRR
  InitStep init_step_ = InitStep::kNone;
  bool init_needs_mode_ = false;
  bool init_single_ = false;
};

}  // namespace zeb4::platform
