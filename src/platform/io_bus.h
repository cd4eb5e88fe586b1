// The I/O port space. Each device model maps its ports here when the machine
// is built; a port nobody maps reads FFh and ignores writes, as on an open bus.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zeb4::platform {

class IoBus {
 public:
  using Read = std::function<uint8_t(uint16_t port)>;
  using Write = std::function<void(uint16_t port, uint8_t value)>;

  // Maps ports first..last (inclusive) to one device.
  void map(uint16_t first, uint16_t last, Read read, Write write);
  uint8_t in8(uint16_t port);
  void out8(uint16_t port, uint8_t value);

 private:
  struct Range {
    uint16_t first = 0, last = 0;
    Read read;
    Write write;
  };
  std::vector<Range> ranges_;
};

}  // namespace zeb4::platform
