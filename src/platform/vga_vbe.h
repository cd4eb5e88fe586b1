// VBE mode 101h's video memory and window A: the 64 KB at A000:0000 in the
// machine's memory show video memory from the window position times the
// granularity. Owned by the Vga.
//
// The window is banked by copying: when it moves, its contents go back to
// video memory and the newly shown part comes in, so that DOS reads into
// A000:0000 and direct writes both land in video memory. flush() writes the
// window back before anyone reads video memory.
//
// Facts and their sources: docs/hardware.md, "VBE mode 101h".
#pragma once

#include <cstdint>
#include <vector>

namespace zeb4::platform {

inline constexpr uint16_t kVbeMode640x480x256 = 0x101;
inline constexpr uint16_t kVbeSuccess = 0x004f;
inline constexpr uint16_t kVbeFailed = 0x014f;
inline constexpr uint32_t kVbeWindowBytes = 64 * 1024;
inline constexpr uint32_t kVbeWindowSegment = 0xa000;
inline constexpr uint32_t kVbeVideoMemoryBytes = 512 * 1024;
inline constexpr int kVbeBytesPerLine = 640;

class VbeBanking {
 public:
  explicit VbeBanking(uint16_t granularity_kb);

  uint16_t granularity_kb() const { return granularity_kb_; }
  uint16_t position() const { return position_; }
  // True when `position` lies inside video memory.
  bool valid_position(uint16_t position) const;

  // `window` is the 64 KB at A000:0000 in machine memory.
  void clear(uint8_t* window);
  void move_window(uint8_t* window, uint16_t position);
  // Maps the window at `position` without writing the old one back.
  void show_window(uint8_t* window, uint16_t position);
  void flush(const uint8_t* window);
  const uint8_t* video_memory() const { return memory_.data(); }
  // Bumps whenever video memory outside the window may have changed (the
  // window moved or memory was cleared); what the window holds is its own.
  uint64_t version() const { return version_; }

  // The 256-byte 4F01h block for mode 101h.
  void fill_mode_info(uint8_t* info256) const;

 private:
  uint32_t window_base() const { return uint32_t{position_} * granularity_kb_ * 1024; }
  uint32_t window_length() const;

  std::vector<uint8_t> memory_;
  uint16_t granularity_kb_ = 64;
  uint16_t position_ = 0;
  uint64_t version_ = 0;
};

}  // namespace zeb4::platform
