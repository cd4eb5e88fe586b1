// The DOS services (INT 21h) of the machine.
#include <vector>

#include "platform/dos_services.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace zeb4::platform {

namespace {
// Carries out DOS calls by handing file requests to dos_->files and paragraph requests to
// dos_->memory, and returns their answers unchanged. These calls charge kServiceCost first, so
// interrupts already due run before the request is carried out. Printed characters go to the
// emulated screen through the teletype service and also collect in console_pending_, which
// dos_exit() passes to the host when the status is nonzero.
constexpr char kStringEnd = '$';
constexpr size_t kMaxPrint = 0x10000;  // a missing '$' stops at the end of the segment
}  // namespace

void Machine::dos_print(FarPtr dollar_terminated) {
  operation(kServiceCost);
  for (size_t i = 0; i < kMaxPrint; ++i) {
    // The 16-bit cast wraps the offset: after FFFFh the next byte comes from 0000h of the same
    // segment.
    const auto c = char(memory_->read8((uint32_t{dollar_terminated.seg} << 4) +
                                       uint16_t(dollar_terminated.off + i)));
    if (c == kStringEnd) return;
    video_write_teletype(uint8_t(c));
    console_pending_ += c;
  }
}

void Machine::dos_print(std::string_view dollar_terminated) {
  operation(kServiceCost);
  for (char c : dollar_terminated) {
    if (c == kStringEnd) return;
    video_write_teletype(uint8_t(c));
    console_pending_ += c;
  }
}

std::optional<uint16_t> Machine::dos_open(std::string_view name, uint8_t access) {
  operation(kServiceCost);
  return dos_->files.open(name, access);
}

std::optional<uint32_t> Machine::dos_seek(uint16_t handle, uint8_t method, int32_t offset) {
  operation(kServiceCost);
  return dos_->files.seek(handle, method, offset);
}

std::optional<uint16_t> Machine::dos_read(uint16_t handle, uint16_t count, uint8_t* host_buffer) {
  operation(kServiceCost);
  const auto got = dos_->files.read(handle, count, host_buffer);
  // Disk time follows the bytes delivered, not the count asked for: 512 bytes add 512 * 10 / 1024
  // = 5 microseconds. A failed read adds none.
  if (got) operation(Nanos{*got} * kDiskCostPerKb / 1024);
  return got;
}

// Goes through the host-buffer form, so both cost the same. The copy follows the disk time: a
// handler that runs meanwhile still sees the old bytes at the destination.
std::optional<uint16_t> Machine::dos_read(uint16_t handle, uint16_t count, FarPtr destination) {
  std::vector<uint8_t> buffer(count);
  const auto got = dos_read(handle, count, buffer.data());
  if (!got) return got;
  // The offset wraps within the destination segment, as a real-mode copy does.
  const uint32_t segment = uint32_t{destination.seg} << 4;
  for (uint16_t i = 0; i < *got; ++i)
    memory_->write8(segment + uint16_t(destination.off + i), buffer[i]);
  return got;
}

bool Machine::dos_close(uint16_t handle) {
  operation(kServiceCost);
  return dos_->files.close(handle);
}

std::optional<uint16_t> Machine::dos_allocate(uint16_t paragraphs) {
  operation(kServiceCost);
  return dos_->memory.allocate(paragraphs);
}

bool Machine::dos_release(uint16_t segment) {
  operation(kServiceCost);
  return dos_->memory.release(segment);
}

bool Machine::dos_resize(uint16_t segment, uint16_t paragraphs) {
  operation(kServiceCost);
  return dos_->memory.resize(segment, paragraphs);
}

// Charges no time and leaves by throwing ProgramExit, after the pending text has been dealt with.
void Machine::dos_exit(uint8_t status) {
  if (status != 0 && host_) {
    for (const char c : console_pending_) host_->console_out(c);
  }
  console_pending_.clear();
  throw ProgramExit{status};
}

std::string Machine::dos_command_tail() const {
  const uint32_t tail = (uint32_t{config_.psp_segment} << 4) + 0x80;
  // The cap keeps the text inside the 256-byte PSP: 81h + 127 = 100h.
  const uint8_t length = std::min<uint8_t>(memory_->read8(tail), 127);
  std::string text;
  for (uint32_t i = 0; i < length; ++i) text += char(memory_->read8(tail + 1 + i));
  return text;
}

uint16_t Machine::dos_largest_free() const {
  return dos_->memory.largest_free();
}

}  // namespace zeb4::platform
