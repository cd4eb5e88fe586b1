/*
 * Turns whole words into integers or nanoseconds, with an error code in place of exceptions. Both
 * parsers take their digits through read_digits, which reports a bad character and a too large
 * value separately. A malformed word is therefore kNotANumber even when its digits are also out of
 * range.
 */
#include "io/decimal.h"

namespace zeb4::io {
namespace {

constexpr int kFractionDigits = 9;
constexpr int64_t kNanosPerSecond = 1'000'000'000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Digits only, at least one; the value saturates above `ceiling` so that a
// long word cannot overflow.
bool read_digits(std::string_view digits, int64_t ceiling, int64_t& value, bool& above) {
  if (digits.empty()) return false;
  value = 0;
  above = false;
  for (char c : digits) {
    if (!is_digit(c)) return false;
    // Past the ceiling the value stands still, but the loop goes on checking characters: "999x"
    // with a ceiling of 100 is not a number, rather than out of range.
    if (!above) {
      value = value * 10 + (c - '0');
      above = value > ceiling;
    }
  }
  return true;
}

}  // namespace

ParsedNumber parse_integer(std::string_view word, int64_t lowest, int64_t highest) {
  const bool negative = !word.empty() && word[0] == '-';
  if (negative) word.remove_prefix(1);
  int64_t magnitude = 0;
  bool above = false;
  // The magnitude is compared against the larger bound; INT64_MIN is not needed.
  const int64_t ceiling = negative ? -(lowest < -INT64_MAX ? -INT64_MAX : lowest) : highest;
  // A negative ceiling means that no value of this sign can fit; zero stands in for it, and the
  // range check below refuses what is left.
  if (!read_digits(word, ceiling < 0 ? 0 : ceiling, magnitude, above)) {
    return {0, NumberError::kNotANumber};
  }
  if (above) return {0, NumberError::kOutOfRange};
  const int64_t value = negative ? -magnitude : magnitude;
  // The ceiling covered only one bound: with a range of 10 to 20, "5" gets this far and is refused
  // here.
  if (value < lowest || value > highest) return {value, NumberError::kOutOfRange};
  return {value, NumberError::kNone};
}

ParsedNumber parse_seconds_as_nanos(std::string_view word, int64_t highest_seconds) {
  const size_t point = word.find('.');
  const std::string_view whole = word.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : word.substr(point + 1);
  int64_t seconds = 0;
  bool above = false;
  if (!read_digits(whole, highest_seconds, seconds, above)) return {0, NumberError::kNotANumber};
  if (point != std::string_view::npos) {
    if (fraction.empty() || fraction.size() > kFractionDigits) return {0, NumberError::kNotANumber};
    for (char c : fraction) {
      if (!is_digit(c)) return {0, NumberError::kNotANumber};
    }
  }
  if (above) return {0, NumberError::kOutOfRange};
  int64_t nanos = 0;
  int64_t scale = kNanosPerSecond;
  for (char c : fraction) {
    // For "2.5" the scale drops to 100,000,000 and the 5 adds 500,000,000, giving 2,500,000,000 in
    // all. A ninth digit has a scale of 1.
    scale /= 10;
    nanos += (c - '0') * scale;
  }
  // With a highest of 5, "5.0" passes and "5.001" does not.
  if (seconds == highest_seconds && nanos > 0) return {0, NumberError::kOutOfRange};
  return {seconds * kNanosPerSecond + nanos, NumberError::kNone};
}

}  // namespace zeb4::io
