// The ANSI art importer: code page 437 text with ANSI escape sequences, laid
// into rows of 80 cells of character and attribute. A pure function.
#pragma once

#include <cstdint>

#include "zeb4-tool/common/bytes.h"

namespace zeb4::tool {

// The bytes an ANSI stream acts on instead of drawing them.
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kEndOfFile = 0x1A;
inline constexpr uint8_t kCarriageReturn = 0x0D;
inline constexpr uint8_t kLineFeed = 0x0A;
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kBackspace = 0x08;

// Draws the ANSI stream on a page of page_rows rows and returns the rows it
// wrote to (a multiple of 160 bytes). A trailing SAUCE record and everything
// after an end-of-file mark (1Ah) are ignored. Throws ImportError when a
// character lands below the last row of the page.
Bytes import_ansi(ByteView source, uint32_t page_rows);

}  // namespace zeb4::tool
