// Interrupt handlers written in C++: each gets a far address in the
// platform's code segment, which goes into the interrupt vector table like
// any other handler's. Owned by the Machine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zeb4::platform {

struct NativeHandlers {
  static constexpr uint16_t kFirstOffset = 0xe000;
  static constexpr uint16_t kSpacing = 4;
  static constexpr size_t kCapacity = (0x10000 - kFirstOffset) / kSpacing;

  struct Handler {
    std::string name;
    std::function<void()> run;
  };
  std::vector<Handler> handlers;
  std::unordered_map<uint32_t, size_t> by_address;  // packed far address -> handler
};

// What a native handler's address holds in memory, so that it reads as code.
inline constexpr uint8_t kIretOpcode = 0xcf;

}  // namespace zeb4::platform
