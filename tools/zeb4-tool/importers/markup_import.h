// The text markup importer: UTF-8 markup (docs/content.md) laid out into rows
// of 80 cells of character and attribute. A pure function of its input.
#pragma once

#include <cstdint>
#include <string_view>

#include "zeb4-tool/common/bytes.h"

namespace zeb4::tool {

// Lays the markup out on a page of page_rows rows and returns the rows the
// text used (a multiple of 160 bytes, at most page_rows rows; all of them
// after @fill). Throws ImportError naming the line for any fault.
Bytes import_markup(std::string_view text, uint32_t page_rows);

}  // namespace zeb4::tool
