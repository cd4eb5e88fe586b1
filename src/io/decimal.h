// Strict numbers from command lines and scripts: decimal digits only, the
// whole word, no blanks, no sign other than a leading minus where negative
// values are allowed, no hexadecimal or exponent forms.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeb4::io {

enum class NumberError { kNone, kNotANumber, kOutOfRange };

struct ParsedNumber {
  int64_t value = 0;
  NumberError error = NumberError::kNone;
  explicit operator bool() const { return error == NumberError::kNone; }
};

// An integer from lowest to highest.
ParsedNumber parse_integer(std::string_view word, int64_t lowest, int64_t highest);

// A non-negative decimal such as "5", "2.5" or "0.001" (at most nine digits
// after the point), as nanoseconds; at most highest_seconds.
ParsedNumber parse_seconds_as_nanos(std::string_view word, int64_t highest_seconds);

}  // namespace zeb4::io
