// Code page 437: the one table of the 256 character codes and their Unicode
// characters, used by the markup, the font importer and the listings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeb4::tool {

char32_t cp437_to_unicode(uint8_t code);

// The cell that shows a Unicode character, if code page 437 has one. A few
// look-alikes (Greek beta for sharp s, the bullet for the bullet operator)
// share a cell.
std::optional<uint8_t> unicode_to_cp437(char32_t character);

// Appends the UTF-8 form of one character.
void append_utf8(std::string& out, char32_t character);

// Decodes one UTF-8 character at text[at], advancing at; nullopt for a
// malformed sequence (at then moves past one byte).
std::optional<char32_t> decode_utf8(std::string_view text, size_t& at);

}  // namespace zeb4::tool
