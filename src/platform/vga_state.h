// The Vga's state, shared by the files that implement it (vga.cpp for the
// ports and the picture, vga_bios.cpp for the INT 10h services).
//
// Facts and their sources: docs/hardware.md, "VGA in mode 3".
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga.h"
#include "platform/vga_character_generator.h"
#include "platform/vga_crtc.h"
#include "platform/vga_dac.h"
#include "platform/vga_input_status.h"
#include "platform/vga_vbe.h"

namespace zeb4::platform {

inline constexpr uint32_t kTextMemoryAddress = 0xb8000;
inline constexpr uint32_t kTextMemoryBytes = 32 * 1024;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr uint8_t kTextBlankAttribute = 0x07;

// Attribute controller after the mode 3 set.
inline constexpr std::array<uint8_t, 16> kMode3AttributePalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3a, 0x3b, 0x3c, 0x3d, 0x3e, 0x3f};
inline constexpr uint8_t kMode3ModeControl = 0x0c;  // line graphics on, blink on

enum class VideoMode { kText3, kVbe101 };

struct Vga::State {
  explicit State(uint16_t vbe_granularity_kb) : vbe(vbe_granularity_kb) {}

  VideoMode mode = VideoMode::kText3;
  Crtc crtc;
  Dac dac;
  CharacterGenerator character_generator;
  VbeBanking vbe;
  std::array<uint8_t, 16> attribute_palette = kMode3AttributePalette;
  uint8_t mode_control = kMode3ModeControl;

  // The BIOS cursor of page 0.
  uint8_t cursor_row = 0;
  uint8_t cursor_column = 0;

  // 3DAh polling: until `status_stable_until` the status reads as the read
  // that ended at `last_status_read` found it.
  Nanos status_stable_until = 0;
  Nanos last_status_read = 0;

  // display_generation(): the fingerprint of what the last call saw.
  uint64_t mode_version = 0;
  uint64_t last_fingerprint = 0;
  uint64_t generation = 0;
  std::optional<uint16_t> last_pointer_cell;
  // Frames between two changes of the picture by itself (the cursor or
  // blinking text, as the last fingerprint found them); 0 when still.
  int flips_every = 0;

  const BeamTiming& timing() const {
    return mode == VideoMode::kVbe101 ? kVbe101Timing : kMode3Timing;
  }
};

}  // namespace zeb4::platform
