// Untrusted bytes (file names, script words, file contents) made safe to put
// into a message on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeb4::io {

// Words of a message are cut here by default; file names get more room.
inline constexpr size_t kShownWordBytes = 48;
inline constexpr size_t kShownNameBytes = 256;

// The bytes with control characters (C0, DEL, C1) and bytes that are not
// UTF-8 written as \n, \r, \t or \xNN, a backslash as \\, and anything beyond
// `max_bytes` of input replaced by "...". Valid UTF-8 text passes unchanged.
std::string printable(std::string_view bytes, size_t max_bytes = kShownWordBytes);

// A file name for a message.
inline std::string printable_name(std::string_view name) {
  return printable(name, kShownNameBytes);
}

}  // namespace zeb4::io
