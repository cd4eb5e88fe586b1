// Helpers for tests that look at rows of 80 cells.
#pragma once

#include <cstdint>
#include <string>

#include "zeb4-tool/common/bytes.h"

namespace zeb4::tool::test {

inline uint8_t char_at(const Bytes& cells, int row, int column) {
  return cells.at(static_cast<size_t>(row * 80 + column) * 2);
}
inline uint8_t attribute_at(const Bytes& cells, int row, int column) {
  return cells.at(static_cast<size_t>(row * 80 + column) * 2 + 1);
}
// The characters of one row, trailing blanks removed.
inline std::string row_text(const Bytes& cells, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column)
    text += static_cast<char>(char_at(cells, row, column));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace zeb4::tool::test
