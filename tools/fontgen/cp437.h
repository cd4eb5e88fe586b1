// Code page 437 as Unicode code points, and the alternatives some fonts use.
#pragma once

#include <array>
#include <cstdint>

#include "platform/code_page_437.h"

namespace zeb4::fontgen {

inline constexpr const auto& kCp437 = platform::kCodePage437;

// Code points fonts commonly carry in place of the code page's own.
inline constexpr const auto& kAlternatives = platform::kLookAlikes;

}  // namespace zeb4::fontgen
