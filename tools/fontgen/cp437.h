// Code page 437 as Unicode code points, and the alternatives some fonts use.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/code_page_437.h"

namespace zeb4::fontgen {

inline constexpr const auto& kCp437 = platform::kCodePage437;

// Code points fonts commonly carry in place of the code page's own.
inline constexpr std::pair<char32_t, char32_t> kAlternatives[] = {
    {0x00b5, 0x03bc},  // micro sign / Greek mu
    {0x00df, 0x03b2},  // sharp s / Greek beta
    {0x03a9, 0x2126},  // Omega / ohm sign
    {0x03b5, 0x2208},  // epsilon / element of
    {0x03c6, 0x0278},  // phi
    {0x2219, 0x00b7},  // bullet operator / middle dot
    {0x221f, 0x2514},  // right angle / box corner
    {0x00a0, 0x0020},  // no-break space / space
};

}  // namespace zeb4::fontgen
