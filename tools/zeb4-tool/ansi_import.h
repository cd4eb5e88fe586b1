// The ANSI art importer: code page 437 text with ANSI escape sequences, laid
// into rows of 80 cells of character and attribute. A pure function.
#pragma once

#include <cstdint>

#include "zeb4-tool/bytes.h"

namespace zeb4::tool {

// Draws the ANSI stream on a page of page_rows rows and returns the rows it
// wrote to (a multiple of 160 bytes). A trailing SAUCE record and everything
// after an end-of-file mark (1Ah) are ignored. Throws ImportError when a
// character lands below the last row of the page.
Bytes import_ansi(ByteView source, uint32_t page_rows);

}  // namespace zeb4::tool
