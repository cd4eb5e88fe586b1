// PSF fonts of any bytes (plain or gzip): imported or refused.
#include <cstddef>
#include <cstdint>

#include "zeb4-tool/importers/font_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  try {
    // The first byte picks the cell row, so placement is fuzzed too.
    const auto font = zeb4::tool::import_font({data + 1, size - 1}, data[0] % 17);
    if (font.bytes.size() != 4096) __builtin_trap();
  } catch (const zeb4::tool::ImportError&) {
  }
  return 0;
}
