// The DOS kernel's state: open files and the memory arena. Owned by the
// Machine; reached through its dos_* operations.
#pragma once

#include <filesystem>

#include "platform/dos_files.h"
#include "platform/dos_memory.h"

namespace zeb4::platform {

class DosServices {
 public:
  DosServices(std::filesystem::path directory, uint16_t first_segment, uint16_t end_segment)
      : files(std::move(directory)), memory(first_segment, end_segment) {}
  DosFiles files;
  DosMemory memory;
};

}  // namespace zeb4::platform
