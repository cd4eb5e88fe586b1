/*
 * Tracks the arena as a vector of blocks in address order, where each block's segment is the
 * previous one's segment plus its paragraphs plus one header. Splitting and merging keep that sum
 * intact. No two free blocks are ever adjacent, so resize() need look only one block ahead.
 */
#include "platform/dos_memory.h"

#include <algorithm>

namespace zeb4::platform {

namespace {
constexpr uint32_t kHeaderParagraphs = 1;
}

DosMemory::DosMemory(uint16_t first_segment, uint16_t end_segment) {
  const uint32_t size = end_segment > first_segment ? uint32_t(end_segment - first_segment) : 0;
  blocks_.push_back(Block{first_segment, size, false});  // the program owns everything at start
}

std::vector<DosMemory::Block>::iterator DosMemory::find_allocated(uint16_t segment) {
  return std::find_if(blocks_.begin(), blocks_.end(),
                      [segment](const Block& b) { return !b.free && b.segment == segment; });
}

// The index stays put after a merge, so a run of three free blocks collapses into one. Each merge
// also gains the paragraph of the header that disappears.
void DosMemory::merge_free() {
  for (size_t i = 0; i + 1 < blocks_.size();) {
    if (blocks_[i].free && blocks_[i + 1].free) {
      blocks_[i].paragraphs += kHeaderParagraphs + blocks_[i + 1].paragraphs;
      blocks_.erase(blocks_.begin() + ptrdiff_t(i) + 1);
    } else {
      ++i;
    }
  }
}

std::optional<uint16_t> DosMemory::allocate(uint16_t paragraphs) {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& b = blocks_[i];
    if (!b.free || b.paragraphs < paragraphs) continue;
    const uint16_t segment = b.segment;
    // Split when the rest can hold at least its own header.
    if (b.paragraphs > paragraphs) {
      // For example, 40h paragraphs from a free block of 100h at 2000h leave BFh free at 2041h. A
      // rest of 0 paragraphs is kept too, as a bare header.
      const Block rest{uint16_t(segment + paragraphs + kHeaderParagraphs),
                       b.paragraphs - paragraphs - kHeaderParagraphs, true};
      b.paragraphs = paragraphs;
      blocks_.insert(blocks_.begin() + ptrdiff_t(i) + 1, rest);
    }
    // Indexed anew, since the insertion may have moved the vector's storage and left b dangling.
    blocks_[i].free = false;
    return segment;
  }
  return std::nullopt;
}

bool DosMemory::release(uint16_t segment) {
  auto b = find_allocated(segment);
  if (b == blocks_.end()) return false;
  b->free = true;
  merge_free();
  return true;
}

bool DosMemory::resize(uint16_t segment, uint16_t paragraphs) {
  auto b = find_allocated(segment);
  if (b == blocks_.end()) return false;
  const auto next = b + 1;
  // What the block can reach: itself plus a free neighbour above it.
  uint32_t reach = b->paragraphs;
  if (next != blocks_.end() && next->free) reach += kHeaderParagraphs + next->paragraphs;
  // Refused before anything is changed, so a failed resize leaves the block and its neighbour
  // intact.
  if (paragraphs > reach) return false;
  if (next != blocks_.end() && next->free) {
    blocks_.erase(next);
    b = find_allocated(segment);
  }
  b->paragraphs = paragraphs;
  // A block of 100h with 50h free above reaches 151h; resized to 120h, it leaves 30h free.
  if (reach > paragraphs) {
    const Block rest{uint16_t(segment + paragraphs + kHeaderParagraphs),
                     reach - paragraphs - kHeaderParagraphs, true};
    blocks_.insert(b + 1, rest);
  }
  return true;
}

uint16_t DosMemory::largest_free() const {
  uint32_t largest = 0;
  for (const Block& b : blocks_)
    if (b.free) largest = std::max(largest, b.paragraphs);
  return uint16_t(std::min<uint32_t>(largest, 0xffff));
}

std::optional<uint16_t> DosMemory::block_size(uint16_t segment) const {
  for (const Block& b : blocks_)
    if (!b.free && b.segment == segment) return uint16_t(std::min<uint32_t>(b.paragraphs, 0xffff));
  return std::nullopt;
}

}  // namespace zeb4::platform
