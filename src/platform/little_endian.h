// Words stored low byte first, as the PC keeps them in memory and as the
// file formats of its time (DOS executables, RIFF) keep them on disk.
// Standard library only: the WAV writer and the tools store words with it too.
#pragma once

#include <cstdint>

namespace zeb4::platform {

inline void put_le16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void put_le32(uint8_t* at, uint32_t value) {
  put_le16(at, static_cast<uint16_t>(value));
  put_le16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace zeb4::platform
