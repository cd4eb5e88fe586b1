/*
 * Maps picture names to their drawing functions and supplies two pieces of shared scenery. Both
 * take their randomness from a seed, so the same arguments give the same picture on every run.
 */
#include "scenes.h"

#include <cmath>

namespace zeb4::picgen {

const std::map<std::string, Scene>& scenes() {
  static const std::map<std::string, Scene> kScenes = {
      {"intro-1", draw_intro_1}, {"intro-2", draw_intro_2}, {"closing", draw_closing},
      {"shot-1", draw_shot_1},   {"shot-2", draw_shot_2},   {"shot-3", draw_shot_3},
      {"shot-4", draw_shot_4},   {"shot-5", draw_shot_5},   {"shot-6", draw_shot_6},
      {"shot-7", draw_shot_7},   {"shot-8", draw_shot_8}};
  return kScenes;
}

void starfield(Canvas& c, int y0, int y1, int count, uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    const uint32_t h = hash32(seed + static_cast<uint32_t>(i) * 7919u);
    const int x = static_cast<int>(h % kWidth);
    // A star's position, brightness and tint come from different bit ranges of one hash. The max
    // keeps the modulo from dividing by zero when the band is empty.
    const int y = y0 + static_cast<int>((h >> 10) % static_cast<uint32_t>(std::max(1, y1 - y0)));
    const float bright = 0.3f + static_cast<float>((h >> 20) & 255) / 255.0f * 0.7f;
    const Rgb tint = (h >> 28) % 3 == 0   ? hex(0xBFD8FF)
                     : (h >> 28) % 3 == 1 ? hex(0xFFF4D8)
                                          : hex(0xFFFFFF);
    c.plot(x, y, tint, bright);
    if (bright > 0.9f) {
      c.plot(x + 1, y, tint, bright * 0.4f);
      c.plot(x - 1, y, tint, bright * 0.4f);
      c.plot(x, y + 1, tint, bright * 0.4f);
      c.plot(x, y - 1, tint, bright * 0.4f);
    }
  }
}

void ridge(Canvas& c, float base, float height, float scale, uint32_t seed, int y1,
           const Ramp& fill) {
  for (int x = 0; x < kWidth; ++x) {
    const float n = fbm(static_cast<float>(x) * scale, 0.5f, 5, seed);
    const float top = base - height * n;
    for (int y = std::max(0, static_cast<int>(top)); y < std::min(kHeight, y1); ++y) {
      const float t = (static_cast<float>(y) - top) / std::max(1.0f, static_cast<float>(y1) - top);
      // Fractional coverage smooths the ridge line: with top at 100.3, row 100 gets alpha 0.7 and
      // the rows below get 1.
      c.plot(x, y, fill.at(t), std::min(1.0f, static_cast<float>(y) + 1 - top));
    }
  }
}

}  // namespace zeb4::picgen
