/*
 * Resolves each port access through a flat table that holds, for every port, the index of the
 * range mapped there last, so a lookup takes the same work however many devices exist. Mapping
 * appends a range and points its ports at it; reads, writes and the timing query all start from
 * that table.
 */
#include "platform/io_bus.h"

#include <utility>

namespace zeb4::platform {

IoBus::IoBus() : range_of_port_(0x10000, kUnmapped) {}

void IoBus::map(uint16_t first, uint16_t last, Read read, Write write, Timing timing) {
  const auto index = uint16_t(ranges_.size());
  ranges_.push_back(Range{first, last, std::move(read), std::move(write), timing});
  // The counter is 32 bits wide because a 16-bit one would wrap at last = FFFFh and never end.
  for (uint32_t port = first; port <= last; ++port) range_of_port_[port] = index;
}

uint8_t IoBus::in8(uint16_t port) {
  const uint16_t index = range_of_port_[port];
  if (index == kUnmapped || !ranges_[index].read) return kOpenBus;
  return ranges_[index].read(port);
}

void IoBus::out8(uint16_t port, uint8_t value) {
  const uint16_t index = range_of_port_[port];
  if (index == kUnmapped || !ranges_[index].write) return;
  ranges_[index].write(port, value);
}

void IoBus::out8_string(uint16_t port, const uint8_t* bytes, size_t count) {
  const uint16_t index = range_of_port_[port];
  if (index == kUnmapped || !ranges_[index].write) return;
  const Write& write = ranges_[index].write;
  for (size_t i = 0; i < count; ++i) write(port, bytes[i]);
}

bool IoBus::timeless(uint16_t port) const {
  const uint16_t index = range_of_port_[port];
  return index != kUnmapped && ranges_[index].timing == Timing::kTimeless;
}

}  // namespace zeb4::platform
