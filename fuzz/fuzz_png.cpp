// Arbitrary bytes as a picture source: imported (640x480, 256 colours) or refused.
#include <cstddef>
#include <cstdint>

#include "zeb4-tool/importers/picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto picture = zeb4::tool::import_picture({data, size});
    if (picture.size() != 307'200 + 768) __builtin_trap();
  } catch (const zeb4::tool::ImportError&) {
  }
  return 0;
}
