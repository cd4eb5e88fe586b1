/*
 * Stores glyph bitmaps in fixed slots and bumps a version on each clear or accepted load, so that
 * Vga::display_generation() need not hash them.
 */
#include "platform/vga_character_generator.h"

#include <algorithm>
#include <cstring>

namespace zeb4::platform {

void CharacterGenerator::clear() {
  plane2_.fill(0);
  ++version_;
}

void CharacterGenerator::load(uint8_t block, uint16_t first, uint16_t count, uint8_t rows,
                              const uint8_t* glyphs) {
  if (first >= kGlyphsPerBlock || glyphs == nullptr) return;
  // Glyphs past slot 255 are dropped: first 250 with count 10 loads six.
  const int glyph_count = std::min<int>(count, kGlyphsPerBlock - first);
  const int row_count = std::min<int>(rows, kGlyphSlotBytes);
  uint8_t* slot = &plane2_[(block % kCharacterBlocks) * kBlockBytes + first * kGlyphSlotBytes];
  for (int i = 0; i < glyph_count; ++i, slot += kGlyphSlotBytes)
    std::memcpy(slot, glyphs + i * rows, size_t(row_count));
  ++version_;
}

}  // namespace zeb4::platform
