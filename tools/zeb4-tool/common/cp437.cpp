/*
 * Converts between code page 437 cells and Unicode characters, and between Unicode characters and
 * UTF-8 bytes. The way back to a cell has no table of its own: it is derived from the platform's
 * forward table plus a few look-alikes, sorted on first use and then searched by halving. Text
 * goes through decode_utf8 first, and the character it gives can be passed to unicode_to_cp437.
 */
#include "zeb4-tool/common/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/code_page_437.h"

namespace zeb4::tool {

namespace {

// Characters that are not in the table but look the same as a cell of it.
constexpr std::pair<char32_t, uint8_t> kLookAlikes[] = {
    {0x03B2, 0xE1},  // Greek beta: sharp s
    {0x03BC, 0xE6},  // Greek mu: micro sign
    {0x2126, 0xEA},  // ohm sign: Omega
    {0x2211, 0xE4},  // n-ary summation: Sigma
    {0x2205, 0xED},  // empty set: phi
    {0x2208, 0xEE},  // element of: epsilon
    {0x03D5, 0xED},  // phi symbol
    {0x2713, 0xFB},  // check mark: square root
    {0x00A6, 0x7C},  // broken bar
};

}  // namespace

char32_t cp437_to_unicode(uint8_t code) {
  return platform::kCodePage437[code];
}

std::optional<uint8_t> unicode_to_cp437(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<uint8_t>(character);
  // The reverse table, sorted by character, built once.
  using Entry = std::pair<char32_t, uint8_t>;
  static const std::vector<Entry> reverse = [] {
    std::vector<Entry> entries;
    // Code 0 is left out, so no character is ever answered with cell 0.
    for (unsigned code = 1; code < 256; ++code) {
      entries.emplace_back(cp437_to_unicode(static_cast<uint8_t>(code)),
                           static_cast<uint8_t>(code));
    }
    entries.insert(entries.end(), std::begin(kLookAlikes), std::end(kLookAlikes));
    // lower_bound finds the first of equal characters, and a stable sort keeps them in order of
    // insertion. A real table entry therefore wins over a look-alike, and a lower code over a
    // higher one.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    return entries;
  }();
  const auto found = std::lower_bound(reverse.begin(), reverse.end(), character,
                                      [](const Entry& e, char32_t c) { return e.first < c; });
  if (found == reverse.end() || found->first != character) return std::nullopt;
  return found->second;
}

// The character is not checked, so surrogates and values above 0x10FFFF are the caller's concern.
// Example: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Needs at < text.size(), as the first byte is read without a test.
std::optional<char32_t> decode_utf8(std::string_view text, size_t& at) {
  const auto lead = static_cast<uint8_t>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // A separate index, so that a failure leaves at just behind the lead byte and the caller can
  // resume there.
  size_t next = at;
  for (int i = 0; i < extra; ++i, ++next) {
    if (next >= text.size()) return std::nullopt;
    const auto byte = static_cast<uint8_t>(text[next]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (byte & 0x3Fu);
  }
  // Refuses overlong forms, values beyond Unicode and surrogates. Example: C0 AF decodes to 0x2F,
  // below the least 0x80 for two bytes.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at = next;
  return c;
}

}  // namespace zeb4::tool
