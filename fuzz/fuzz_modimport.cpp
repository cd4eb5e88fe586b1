// Modules of any bytes: fitted to a slot or refused; what comes out is a
// module the reader's loader takes, of exactly the slot's size.
#include <cstddef>
#include <cstdint>

#include "zeb4-tool/importers/module_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint32_t kSlot = 184'220;
  try {
    const auto module = zeb4::tool::import_module({data, size}, kSlot);
    const auto header = zeb4::tool::read_module_header(module.bytes);
    if (module.bytes.size() != kSlot || header.size() != kSlot || header.fifteen_samples ||
        !zeb4::tool::module_problems(header).empty()) {
      __builtin_trap();
    }
  } catch (const zeb4::tool::ImportError&) {
  }
  return 0;
}
