// Rows of cells written back as ANSI art (code page 437 with SGR colours),
// for editing in an ANSI editor.
#pragma once

#include "zeb4-tool/common/bytes.h"

namespace zeb4::tool {

// One line per row of 80 cells, each ending in CR LF; colours as SGR codes
// with bold and blink for the attribute's bits 3 and 7. Control codes that a
// terminal would act on (CR, LF, ESC, 1Ah, tab, backspace) are written as
// spaces; the .bin file beside it keeps the exact cells.
Bytes export_ansi(ByteView cells);

}  // namespace zeb4::tool
