// The container read: open "ZEB-4.EXE" read-only in the DOS current
// directory, seek from its start, read at most 65,535 bytes at a time into
// the destination, close. Owns the container handle that every reader of
// screens, articles, pictures, palettes and fonts shares (the module loader
// keeps its own).
//
// The container is checked once at start-up (it opens, and it is as long as
// the catalogue needs), so later readers can rely on it. Should an open or a
// read still fail, the program ends with the container message and exit
// status 1: no read ever goes ahead on an invalid handle.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace zeb4::control {

struct Magazine;

struct Container {
  uint16_t handle = 0;   // the handle of the most recent open
  bool checked = false;  // the start-up check has passed (something may be on screen)
};

// "ERROR ──  File "ZEB-4.EXE" Not Found... Please run" CR LF " from the ..."
extern const std::string_view kContainerMessage;

// Opens the container, checks its length, closes it; the failure exit if it
// cannot be opened or is shorter than the catalogue.
void check_container(Magazine& m);

// Opens the container into the container handle and returns the handle.
uint16_t open_container(Magazine& m);
void seek_container(Magazine& m, uint16_t handle, uint32_t offset);
// Reads `count` bytes (fewer at the end of the file) into emulated memory or
// into a buffer of the program's own.
void read_into(Magazine& m, uint16_t handle, platform::FarPtr destination, uint16_t count);
void read_into(Magazine& m, uint16_t handle, uint8_t* destination, uint16_t count);
void close_container(Magazine& m, uint16_t handle);

// Open, seek, read `count` bytes to `destination`, close.
void read_item(Magazine& m, uint32_t offset, platform::FarPtr destination, uint16_t count);
void read_item(Magazine& m, uint32_t offset, uint8_t* destination, uint16_t count);

// Prints the container message and ends the program with status 1.
[[noreturn]] void container_failure_exit(Magazine& m);

}  // namespace zeb4::control
