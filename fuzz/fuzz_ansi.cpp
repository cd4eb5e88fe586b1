// ANSI art of any bytes: drawn or refused, never read outside the input.
#include <cstddef>
#include <cstdint>

#include "zeb4-tool/importers/ansi_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto cells = zeb4::tool::import_ansi({data, size}, 125);
    if (cells.size() % 160 != 0 || cells.size() > 125 * 160) __builtin_trap();
  } catch (const zeb4::tool::ImportError&) {
  }
  return 0;
}
