// Arbitrary bytes as a headless script: parsed into actions in time order,
// or refused with a message of printable text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/common/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zeb4;
  try {
    const host::Script script =
        host::parse_script({reinterpret_cast<const char*>(data), size}, "fuzz.script");
    platform::Nanos last = 0;
    for (const auto& action : script.actions) {
      if (action.at < last || action.at > script.end) __builtin_trap();
      last = action.at;
    }
  } catch (const platform::HostError& e) {
    for (const char* c = e.what(); *c; ++c) {
      if (static_cast<unsigned char>(*c) < 0x20) __builtin_trap();
    }
  }
  return 0;
}
