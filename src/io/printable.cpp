/*
 * Walks the input once from left to right. Plain ASCII is copied, a byte from 0x80 up is tried as
 * the start of a UTF-8 sequence, and whatever neither path accepts is escaped one byte at a time.
 * The limit counts input bytes, so the escaped result can be longer than it.
 */
#include "io/printable.h"

#include <cstdint>

namespace zeb4::io {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint8_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80, kLastC1 = 0x9F;

// The length of the well-formed UTF-8 sequence at `at` (shortest form, no
// surrogates, at most U+10FFFF), or 0; `code` gets its code point.
size_t utf8_sequence(std::string_view s, size_t at, char32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(at);
  size_t length = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, lowest = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, so a sequence cut off by the end of the view is never read past it.
  if (at + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
  // E0 80 80 decodes to 0, below 0x800, and ED A0 80 to the surrogate D800: both give 0.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void put_escaped(std::string& out, uint8_t b) {
  switch (b) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      out += "\\x";
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 0x0F];
  }
}

}  // namespace

std::string printable(std::string_view bytes, size_t max_bytes) {
  std::string out;
  size_t i = 0;
  while (i < bytes.size() && i < max_bytes) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b >= 0x20 && b < kDelete && b != '\\') {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t code = 0;
    const size_t length = b >= 0x80 ? utf8_sequence(bytes, i, code) : 0;
    if (length > 0 && !(code >= kFirstC1 && code <= kLastC1)) {
      if (i + length > max_bytes) break;  // a character is shown whole or not at all
      out.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    // Only one byte is consumed: C2 85 (U+0085) becomes \xc2, then 85, no valid lead, becomes
    // \x85.
    put_escaped(out, b);
    ++i;
  }
  // Also reached by the break above, which leaves i short of the end.
  if (i < bytes.size()) out += "...";
  return out;
}

}  // namespace zeb4::io
