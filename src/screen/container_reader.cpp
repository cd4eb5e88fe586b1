/*
 * Wraps the machine's DOS file calls so that a failed open, seek or read becomes an exception.
 * Callers either use the steps singly, passing the handle along, or let read_item() run them in
 * order.
 */
#include "screen/container_reader.h"

#include "platform/machine.h"

namespace zeb4::screen {

namespace {

constexpr uint8_t kReadOnly = 0x00;  // 3D00h: read-only, compatibility sharing
constexpr uint8_t kSeekFromStart = 0;

}  // namespace

uint16_t ContainerReader::open() {
  const auto handle = pc_.dos_open(name_, kReadOnly);
  if (!handle) throw ContainerFailure{};
  // Stored only after a successful open, so a failure leaves the previous value.
  handle_ = *handle;
  return *handle;
}

void ContainerReader::seek(uint16_t handle, uint32_t offset) {
  if (!pc_.dos_seek(handle, kSeekFromStart, int32_t(offset))) throw ContainerFailure{};
}

// A short read is not reported to the caller.
void ContainerReader::read_into(uint16_t handle, platform::FarPtr destination, uint16_t count) {
  if (!pc_.dos_read(handle, count, destination)) throw ContainerFailure{};
}

void ContainerReader::read_into(uint16_t handle, uint8_t* destination, uint16_t count) {
  if (!pc_.dos_read(handle, count, destination)) throw ContainerFailure{};
}

// handle() keeps returning this number after the close, until the next successful open.
void ContainerReader::close(uint16_t handle) {
  pc_.dos_close(handle);
}

void ContainerReader::read_item(uint32_t offset, platform::FarPtr destination, uint16_t count) {
  const uint16_t handle = open();
  seek(handle, offset);
  read_into(handle, destination, count);
  close(handle);
}

void ContainerReader::read_item(uint32_t offset, uint8_t* destination, uint16_t count) {
  const uint16_t handle = open();
  seek(handle, offset);
  read_into(handle, destination, count);
  close(handle);
}

}  // namespace zeb4::screen
