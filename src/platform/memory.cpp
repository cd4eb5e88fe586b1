#include "platform/memory.h"

namespace zeb4::platform {

// Little-endian, byte by byte, so that a word at the top of the address
// space wraps like the rest.
void Memory::write16(uint32_t address, uint16_t value) {
  write8(address, uint8_t(value));
  write8(address + 1, uint8_t(value >> 8));
}

uint32_t Memory::read32(uint32_t address) const {
  return uint32_t{read16(address)} | uint32_t{read16(address + 2)} << 16;
}

void Memory::write32(uint32_t address, uint32_t value) {
  write16(address, uint16_t(value));
  write16(address + 2, uint16_t(value >> 16));
}

}  // namespace zeb4::platform
