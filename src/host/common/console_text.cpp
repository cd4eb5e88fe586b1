/*
 * Encodes code page 437 text as UTF-8 by looking each byte up as a code point; the two public
 * functions differ in which codes bypass the table.
 */
#include "host/common/console_text.h"

#include "platform/code_page_437.h"

namespace zeb4::host {
namespace {

constexpr unsigned char kFirstHigh = 0x80;
constexpr char32_t kFirstTwoByte = 0x80, kFirstThreeByte = 0x800;

// Handles code points below 0x10000, as there is no four-byte form: 0x2588 becomes E2 96 88.
std::string utf8(char32_t cp) {
  std::string out;
  if (cp < kFirstTwoByte) return std::string(1, static_cast<char>(cp));
  if (cp < kFirstThreeByte) {
    out += static_cast<char>(0xc0 | cp >> 6);
  } else {
    out += static_cast<char>(0xe0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
  }
  out += static_cast<char>(0x80 | (cp & 0x3f));
  return out;
}

}  // namespace

std::string console_utf8(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte < kFirstHigh) return std::string(1, c);
  return utf8(platform::kCodePage437[byte]);
}

std::string cell_utf8(uint8_t code) {
  return code == 0 ? std::string(" ") : utf8(platform::kCodePage437[code]);
}

}  // namespace zeb4::host
