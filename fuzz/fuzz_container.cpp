// Arbitrary bytes as a container: checked and listed as they are, and
// placed at the start of every item of a container-sized file (at a
// picture's palette, so that the pixels stay quick to compress), which is
// checked, listed and (for inputs of odd length) extracted.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "zeb4-tool/container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zeb4;
  const tool::ByteView raw(data, size);
  (void)tool::check_container(raw);
  (void)tool::list_container(raw);
  static tool::Bytes container(control::kContainerBytes);
  std::fill(container.begin(), container.end(), 0);
  for (const auto& row : control::kCatalogue) {
    const bool picture = row.kind == control::ItemKind::kPicture;
    const uint32_t at = picture ? row.offset + control::kPictureBytes : row.offset;
    const uint32_t room = picture ? row.length - control::kPictureBytes : row.length;
    std::copy_n(data, std::min<size_t>(size, room), container.begin() + at);
  }
  (void)tool::check_container(container);
  (void)tool::list_container(container);
  // Extraction encodes eleven PNGs, slow enough to starve the rest; inputs
  // of odd length take it.
  if (size % 2 == 1 && tool::extract_files(container).empty()) __builtin_trap();
  return 0;
}
