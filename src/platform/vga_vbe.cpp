/*
 * Keeps 512 KB of video memory and copies a 64 KB stretch of it to and from a window buffer owned
 * by the caller. Between copies the window holds the newer bytes, so move_window flushes at the
 * old position before show_window replaces it. Both copies take their place and length from
 * position_, so a new position must first pass valid_position.
 */
#include "platform/vga_vbe.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"

namespace zeb4::platform {
namespace {

// Offsets in the 4F01h mode information block.
constexpr int kInfoModeAttributes = 0x00;
constexpr int kInfoWindowAAttributes = 0x02;
constexpr int kInfoGranularity = 0x04;
constexpr int kInfoWindowSize = 0x06;
constexpr int kInfoWindowASegment = 0x08;
constexpr int kInfoBytesPerLine = 0x10;
constexpr int kInfoWidth = 0x12;
constexpr int kInfoHeight = 0x14;
constexpr int kInfoCharWidth = 0x16;
constexpr int kInfoCharHeight = 0x17;
constexpr int kInfoPlanes = 0x18;
constexpr int kInfoBitsPerPixel = 0x19;
constexpr int kInfoBanks = 0x1a;
constexpr int kInfoMemoryModel = 0x1b;
constexpr int kInfoImagePages = 0x1d;
constexpr int kInfoReserved = 0x1e;

// Supported, extended information present, colour, graphics.
constexpr uint16_t kModeAttributes = 0x001b;
constexpr uint8_t kWindowExistsReadableWritable = 0x07;
constexpr uint8_t kMemoryModelPackedPixel = 0x04;
constexpr int kVbeHeight = 480;

}  // namespace

// A granularity of 0 becomes 64, since otherwise every position would map to byte 0.
VbeBanking::VbeBanking(uint16_t granularity_kb)
    : memory_(kVbeVideoMemoryBytes, 0),
      granularity_kb_(granularity_kb == 0 ? uint16_t{64} : granularity_kb) {}

// Only the window's start must lie inside: at 64 KB steps 7 passes, while 8 gives 524288 and
// fails.
bool VbeBanking::valid_position(uint16_t position) const {
  return uint32_t{position} * granularity_kb_ * 1024 < kVbeVideoMemoryBytes;
}

// Shorter near the end: at 4 KB granularity, position 127 starts at 520192 and leaves 4096 bytes.
uint32_t VbeBanking::window_length() const {
  return std::min(kVbeWindowBytes, kVbeVideoMemoryBytes - window_base());
}

void VbeBanking::clear(uint8_t* window) {
  std::fill(memory_.begin(), memory_.end(), uint8_t{0});
  // The window is zeroed too, or the next flush would bring its old pixels back.
  std::memset(window, 0, kVbeWindowBytes);
  position_ = 0;
  ++version_;
}

void VbeBanking::move_window(uint8_t* window, uint16_t position) {
  flush(window);
  show_window(window, position);
}

void VbeBanking::show_window(uint8_t* window, uint16_t position) {
  position_ = position;
  ++version_;
  // Window bytes beyond window_length() keep their earlier contents.
  std::memcpy(window, &memory_[window_base()], window_length());
}

void VbeBanking::flush(const uint8_t* window) {
  std::memcpy(&memory_[window_base()], window, window_length());
}

void VbeBanking::fill_mode_info(uint8_t* info256) const {
  std::memset(info256, 0, 256);
  put_le16(&info256[kInfoModeAttributes], uint16_t(kModeAttributes));
  info256[kInfoWindowAAttributes] = kWindowExistsReadableWritable;
  put_le16(&info256[kInfoGranularity], uint16_t(granularity_kb_));
  put_le16(&info256[kInfoWindowSize], uint16_t(kVbeWindowBytes / 1024));
  put_le16(&info256[kInfoWindowASegment], uint16_t(kVbeWindowSegment));
  put_le16(&info256[kInfoBytesPerLine], uint16_t(kVbeBytesPerLine));
  // One byte per pixel makes the width equal the line length.
  put_le16(&info256[kInfoWidth], uint16_t(kVbeBytesPerLine));
  put_le16(&info256[kInfoHeight], uint16_t(kVbeHeight));
  info256[kInfoCharWidth] = 8;
  info256[kInfoCharHeight] = 16;
  info256[kInfoPlanes] = 1;
  info256[kInfoBitsPerPixel] = 8;
  info256[kInfoBanks] = 1;
  info256[kInfoMemoryModel] = kMemoryModelPackedPixel;
  // 524288 / 307200 gives one whole picture, stored as 0.
  info256[kInfoImagePages] = uint8_t(kVbeVideoMemoryBytes / (kVbeBytesPerLine * kVbeHeight) - 1);
  info256[kInfoReserved] = 1;
}

}  // namespace zeb4::platform
