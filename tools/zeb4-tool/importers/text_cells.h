// Text cells as the importers write them and list and check read them: a
// code page 437 character byte, then an attribute byte (foreground in the low
// nibble, bit 3 bright; background in bits 4-6; bit 7 blink), 80 cells to a
// 160-byte row.
#pragma once

#include <cstdint>

#include "control/catalogue.h"

namespace zeb4::tool {

inline constexpr int kColumns = 80;
inline constexpr uint32_t kRowBytes = control::kRowBytes;
inline constexpr int kTabStop = 8;  // tabs in ANSI art and @pre lines

inline constexpr uint8_t kSpace = 0x20;
inline constexpr uint8_t kNoBreakSpace = 0xFF;
inline constexpr uint8_t kHorizontalLine = 0xC4;  // ─

inline constexpr uint8_t kDefaultAttribute = 0x07;   // light grey on black: blank and padding cells
inline constexpr uint8_t kBlankRowAttribute = 0x0F;  // the catalogue's blank row: white on black
inline constexpr uint8_t kBrightBit = 0x08;
inline constexpr uint8_t kBlinkBit = 0x80;

// ANSI's colour order (black red green yellow blue magenta cyan white) and
// the adapter's (black blue green cyan red magenta brown white): the same
// table maps either way.
inline constexpr uint8_t kAnsiVgaColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace zeb4::tool
