// How the replayer and the mixer reach module bytes: the pattern block and
// the samples live in the machine's memory, addressed by far pointers. The
// magazine resolves them through the Machine; tests over plain structs give
// a buffer of their own.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace zeb4::music {

class MemoryView {
 public:
  virtual ~MemoryView() = default;
  // The host address of the byte at `p`; the bytes behind it up to the end
  // of the block that holds it follow contiguously.
  virtual const uint8_t* bytes(platform::FarPtr p) const = 0;
};

}  // namespace zeb4::music
