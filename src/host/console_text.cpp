/*
 * Encodes one code page 437 byte as one to three UTF-8 bytes.
 */
#include "host/console_text.h"

#include "platform/code_page_437.h"

namespace zeb4::host {
namespace {

constexpr unsigned char kFirstHigh = 0x80;

}  // namespace

std::string console_utf8(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte < kFirstHigh) return std::string(1, c);
  char32_t cp = platform::kCodePage437[byte];
  std::string out;
  if (cp < 0x800) {
    out += static_cast<char>(0xc0 | cp >> 6);
  } else {
    // Three bytes: 0xdb, the full block U+2588, becomes e2 96 88, with six bits in each trailing
    // byte.
    out += static_cast<char>(0xe0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
  }
  out += static_cast<char>(0x80 | (cp & 0x3f));
  return out;
}

}  // namespace zeb4::host
