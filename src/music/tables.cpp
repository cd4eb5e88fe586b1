#include "music/tables.h"

namespace zeb4::music {

void build_tables(Tables& tables, uint16_t mix_rate) {
  // A mix rate of 0 never comes from the magazine; treat it as the smallest
  // rate rather than divide by zero.
  const uint32_t rate = mix_rate == 0 ? 1 : mix_rate;
  const uint32_t q = kPeriodClock / rate;   // the remainder is dropped: 225 at 16000
  const uint32_t n = (q * 256) & 0xffffff;  // a 24-bit value
  for (uint32_t p = 0; p <= kMaxPeriod; ++p) {
    // Where the quotient would not fit 16 bits the entry is N's low word.
    tables.step[p] = static_cast<uint16_t>((n >> 16) >= p ? n & 0xffff : n / p);
  }
  for (int v = 0; v <= kMaxVolume; ++v) {
    for (int b = 0; b < 256; ++b)
      tables.volume[static_cast<size_t>(v * 256 + b)] = volume_entry(v, static_cast<uint8_t>(b));
  }
}

}  // namespace zeb4::music
