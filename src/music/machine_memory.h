// Module bytes as the magazine reaches them: through the machine's memory.
#pragma once

#include "music/memory_view.h"
#include "platform/machine.h"

namespace zeb4::music {

class MachineMemory final : public MemoryView {
 public:
  explicit MachineMemory(platform::Machine& pc) : pc_(pc) {}
  const uint8_t* bytes(platform::FarPtr p) const override { return pc_.ptr(p); }

 private:
  platform::Machine& pc_;
};

}  // namespace zeb4::music
