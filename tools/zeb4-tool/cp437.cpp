/*
 * Converts between CP437 codes, Unicode characters and UTF-8 text. cp437_to_unicode reads the two
 * tables, and unicode_to_cp437 searches a sorted reverse list made from that same function plus
 * the look-alikes, so a change to a table reaches both directions. The UTF-8 pair works on single
 * characters and knows nothing of CP437.
 */
#include "zeb4-tool/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

namespace zeb4::tool {

namespace {

// Codes 00h-1Fh are the display glyphs of the control codes; 00h shows as blank.
constexpr std::array<char32_t, 32> kLowCodes = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x2567,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by the code less 80h, so the order matters: E1h is entry 61h, 0x00DF.
constexpr std::array<char32_t, 128> kHighCodes = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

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
    {0x2302, 0x7F},  // house
    {0x00A6, 0x7C},  // broken bar
};

}  // namespace

// Code 00h gives U+0000 and not a space, so a caller that wants a visible blank must handle it.
char32_t cp437_to_unicode(uint8_t code) {
  if (code < 0x20) return kLowCodes[code];
  if (code == 0x7F) return 0x2302;
  if (code < 0x80) return code;
  return kHighCodes[code - 0x80u];
}

std::optional<uint8_t> unicode_to_cp437(char32_t character) {
  // Printable ASCII is the same in both sets and skips the search.
  if (character >= 0x20 && character < 0x7F) return static_cast<uint8_t>(character);
  // The reverse table, sorted by character, built once.
  using Entry = std::pair<char32_t, uint8_t>;
  static const std::vector<Entry> reverse = [] {
    std::vector<Entry> entries;
    // Starting at 1 leaves U+0000 without a code. Control characters such as a line feed have none
    // either, since codes 01h-1Fh stand for glyphs here.
    for (unsigned code = 1; code < 256; ++code) {
      entries.emplace_back(cp437_to_unicode(static_cast<uint8_t>(code)),
                           static_cast<uint8_t>(code));
    }
    entries.insert(entries.end(), std::begin(kLookAlikes), std::end(kLookAlikes));
    // The sort must be stable: entries for the same character keep their order, lower_bound finds
    // the first, and so a table code wins over a look-alike.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    return entries;
  }();
  const auto found = std::lower_bound(reverse.begin(), reverse.end(), character,
                                      [](const Entry& e, char32_t c) { return e.first < c; });
  // lower_bound gives the first entry not below the character, which may be a different one, so
  // equality is tested as well.
  if (found == reverse.end() || found->first != character) return std::nullopt;
  return found->second;
}

// Takes the character as it is: surrogates and values above 0x10FFFF are not refused here, unlike
// in decode_utf8.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The shift binds tighter than the OR. For 0x00E9 the lead is 0xC0 | 3 = C3h, and the second
    // byte is 0x80 | 0x29 = A9h.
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

std::optional<char32_t> decode_utf8(std::string_view text, size_t& at) {
  // The caller must make sure that at is inside the text. It moves past the lead byte at once, so
  // after a bad sequence the next call resumes one byte further on and a loop cannot get stuck.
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
  // Progress is kept in next until the sequence proves valid, so a failure does not swallow the
  // bytes after the lead.
  size_t next = at;
  for (int i = 0; i < extra; ++i, ++next) {
    if (next >= text.size()) return std::nullopt;
    const auto byte = static_cast<uint8_t>(text[next]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    // Each following byte adds six bits: E2 98 BA goes from 2 to 0x98 to 0x263A.
    c = c << 6 | (byte & 0x3Fu);
  }
  // Values below least were written with more bytes than they need: C0 80 would give 0, under the
  // 0x80 that two bytes start at. Surrogates and values past Unicode's end are refused too.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at = next;
  return c;
}

}  // namespace zeb4::tool
