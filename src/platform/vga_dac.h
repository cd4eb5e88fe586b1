// The DAC: 256 entries of three 6-bit values, red first, read and written
// through 3C7h/3C8h/3C9h. Owned by the Vga.
//
// Facts and their sources: docs/hardware.md, "VGA in mode 3".
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::platform {

inline constexpr uint16_t kPortDacReadIndex = 0x3c7;  // write: read index; read: state
inline constexpr uint16_t kPortDacWriteIndex = 0x3c8;
inline constexpr uint16_t kPortDacData = 0x3c9;

class Dac {
 public:
  // Entries 0-63 the 64 EGA colours, 64-255 black.
  void reset_mode3();

  void write_read_index(uint8_t index);
  void write_write_index(uint8_t index);
  uint8_t read_state() const;
  uint8_t read_write_index() const { return write_index_; }
  void write_data(uint8_t value);
  uint8_t read_data();

  const std::array<uint8_t, 768>& entries() const { return entries_; }
  uint64_t version() const { return version_; }

 private:
  std::array<uint8_t, 768> entries_{};
  uint8_t read_index_ = 0;
  uint8_t write_index_ = 0;
  uint8_t read_component_ = 0;  // 0 red, 1 green, 2 blue
  uint8_t write_component_ = 0;
  bool last_access_read_ = false;
  uint64_t version_ = 0;
};

}  // namespace zeb4::platform
