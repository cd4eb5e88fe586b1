// Markup of any bytes: laid out or refused with a line number.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zeb4-tool/importers/markup_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto cells = zeb4::tool::import_markup({reinterpret_cast<const char*>(data), size}, 25);
    if (cells.size() % 160 != 0 || cells.size() > 25 * 160) __builtin_trap();
  } catch (const zeb4::tool::ImportError&) {
  }
  return 0;
}
