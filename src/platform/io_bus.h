// The I/O port space. Each device model maps its ports here when the machine
// is built; a port nobody maps reads FFh and ignores writes, as on an open bus.
// Owned by the Machine; devices only add their ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zeb4::platform {

class IoBus {
 public:
  using Read = std::function<uint8_t(uint16_t port)>;
  using Write = std::function<void(uint16_t port, uint8_t value)>;

  static constexpr uint8_t kOpenBus = 0xff;

  // Whether a device's accesses depend on machine time: a timeless one's
  // (the DAC's) neither read the clock nor schedule or raise anything, so a
  // run of them may share one advance of the clock.
  enum class Timing : uint8_t { kClocked, kTimeless };

  IoBus();
  // Maps ports first..last (inclusive) to one device; a later mapping of the
  // same port replaces the earlier one.
  void map(uint16_t first, uint16_t last, Read read, Write write, Timing timing = Timing::kClocked);
  uint8_t in8(uint16_t port);
  void out8(uint16_t port, uint8_t value);
  // `count` writes to one port, in order.
  void out8_string(uint16_t port, const uint8_t* bytes, size_t count);
  bool timeless(uint16_t port) const;

 private:
  struct Range {
    uint16_t first = 0, last = 0;
    Read read;
    Write write;
    Timing timing = Timing::kClocked;
  };
  static constexpr uint16_t kUnmapped = 0xffff;
  std::vector<Range> ranges_;
  std::vector<uint16_t> range_of_port_;  // 65536 entries: index into ranges_
};

}  // namespace zeb4::platform
