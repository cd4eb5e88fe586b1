// The DOS memory allocator (INT 21h 48h, 49h, 4Ah) over the conventional
// arena from the program's PSP up. Blocks are kept as DOS keeps them: each
// is preceded by a one-paragraph arena header, the program's block starts at
// the PSP and initially holds the whole arena, allocation is first fit, and
// freed neighbours merge.
//
// Owned by the Machine's DOS services.
//
// Facts and their sources: docs/hardware.md, "DOS".
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zeb4::platform {

class DosMemory {
 public:
  // The arena runs from the header below `first_segment` to `end_segment`.
  DosMemory(uint16_t first_segment, uint16_t end_segment);

  std::optional<uint16_t> allocate(uint16_t paragraphs);  // 48h: the block's segment
  bool release(uint16_t segment);                         // 49h
  bool resize(uint16_t segment, uint16_t paragraphs);     // 4Ah
  uint16_t largest_free() const;                          // what 48h FFFFh reports in BX
  // Paragraphs of the allocated block at `segment`, if there is one.
  std::optional<uint16_t> block_size(uint16_t segment) const;

 private:
  struct Block {
    uint16_t segment = 0;     // first paragraph of the data; the header is segment - 1
    uint32_t paragraphs = 0;  // data paragraphs, header excluded
    bool free = true;
  };
  std::vector<Block>::iterator find_allocated(uint16_t segment);
  void merge_free();

  std::vector<Block> blocks_;  // in address order, covering the arena
};

}  // namespace zeb4::platform
