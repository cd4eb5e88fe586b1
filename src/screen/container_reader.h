// The container read as every screen uses it: open the container read-only
// in the DOS current directory, seek from its start, read at most 65,535
// bytes at a time into the destination, close. Holds the container handle
// that the readers of screens, articles, pictures, palettes and fonts share
// (the module loader keeps its own).
//
// An open, seek or read that fails throws ContainerFailure, so that no read
// goes ahead on an invalid handle; the main sequence catches it once, at its
// top, and ends the program with the container message.
#pragma once

#include <cstdint>
#include <exception>

#include "platform/types.h"

namespace zeb4::platform {
class Machine;
}

namespace zeb4::screen {

struct ContainerFailure : std::exception {
  const char* what() const noexcept override { return "the container cannot be read"; }
};

class ContainerReader {
 public:
  ContainerReader(platform::Machine& pc, const char* container_name)
      : pc_(pc), name_(container_name) {}

  // Opens the container into the shared handle and returns the handle.
  uint16_t open();
  void seek(uint16_t handle, uint32_t offset);
  // Reads `count` bytes (fewer at the end of the file) into emulated memory or
  // into a buffer of the program's own.
  void read_into(uint16_t handle, platform::FarPtr destination, uint16_t count);
  void read_into(uint16_t handle, uint8_t* destination, uint16_t count);
  void close(uint16_t handle);

  // Open, seek, read `count` bytes to `destination`, close.
  void read_item(uint32_t offset, platform::FarPtr destination, uint16_t count);
  void read_item(uint32_t offset, uint8_t* destination, uint16_t count);

  // The handle of the most recent open.
  uint16_t handle() const { return handle_; }

 private:
  platform::Machine& pc_;
  const char* name_;
  uint16_t handle_ = 0;
};

}  // namespace zeb4::screen
