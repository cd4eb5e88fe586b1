// The character generator: plane 2 of video memory, eight blocks of 256
// glyphs x 32 bytes. Text mode shows block 0. Owned by the Vga.
//
// Facts and their sources: docs/hardware.md, "VGA in mode 3".
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::platform {

inline constexpr int kGlyphSlotBytes = 32;
inline constexpr int kGlyphsPerBlock = 256;
inline constexpr int kCharacterBlocks = 8;
inline constexpr int kBlockBytes = kGlyphsPerBlock * kGlyphSlotBytes;

class CharacterGenerator {
 public:
  void clear();
  // Copies `count` glyphs of `rows` bytes each from `glyphs` into the slots
  // `first`... of `block`; rows past `rows` keep what they held.
  void load(uint8_t block, uint16_t first, uint16_t count, uint8_t rows, const uint8_t* glyphs);
  const uint8_t* block(uint8_t index) const {
    return &plane2_[(index % kCharacterBlocks) * kBlockBytes];
  }
  uint64_t version() const { return version_; }

 private:
  std::array<uint8_t, kCharacterBlocks * kBlockBytes> plane2_{};
  uint64_t version_ = 0;
};

}  // namespace zeb4::platform
