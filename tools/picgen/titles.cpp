// The two title pictures and the closing picture.
#include <algorithm>
#include <cmath>

#include "scenes.h"

namespace zeb4::picgen {
namespace {

float fl(int v) {
  return static_cast<float>(v);
}

const Ramp kChrome = {{{0.0f, hex(0xFFFFFF)},
                       {0.35f, hex(0x9FC8FF)},
                       {0.5f, hex(0x26307A)},
                       {0.53f, hex(0xFFD27A)},
                       {0.8f, hex(0xFF7A3C)},
                       {1.0f, hex(0xFFF0C0)}}};
const Ramp kGold = {{{0.0f, hex(0xFFF8D0)},
                     {0.4f, hex(0xF0B030)},
                     {0.5f, hex(0x704010)},
                     {0.55f, hex(0xFFE080)},
                     {1.0f, hex(0xB06010)}}};

void centred(Canvas& c, int y, const std::string& s, Rgb colour, int scale) {
  c.text(320 - Canvas::text_width(s, scale) / 2, y, s, colour, scale);
}

// The picture waits for a key; a reader without sound should know it has not
// hung. Small, as the title screens of the day printed it.
constexpr const char* kPressAnyKey = "- PRESS ANY KEY -";

void press_any_key(Canvas& c, int right, int y, Rgb colour) {
  c.text(right - Canvas::text_width(kPressAnyKey), y, kPressAnyKey, colour);
}

}  // namespace

// A sunset over a glowing grid plain, the name above the sun.
void draw_intro_1(Canvas& c) {
  constexpr int kHorizon = 300;
  c.vertical_gradient(0, kHorizon,
                      {{{0.0f, hex(0x0A0420)},
                        {0.45f, hex(0x3A0C5A)},
                        {0.75f, hex(0xB02A78)},
                        {1.0f, hex(0xFF8A50)}}});
  starfield(c, 0, 150, 260, 5);
  // the sun, striped in its lower half
  constexpr float kSunX = 320, kSunY = 250, kSunR = 120;
  const Ramp sun = {{{0.0f, hex(0xFFF27A)}, {0.6f, hex(0xFF9A3C)}, {1.0f, hex(0xFF2F7A)}}};
  c.glow(kSunX, kSunY, 260, hex(0xFF4A6A), 0.35f);
  for (int y = static_cast<int>(kSunY - kSunR); y < kHorizon; ++y) {
    const float t = (fl(y) - (kSunY - kSunR)) / (2 * kSunR);
    const int band = (y - 196) / 13;
    if (y >= 196 && (y - 196) % 13 < 2 + band) continue;
    const float half = std::sqrt(std::max(0.0f, kSunR * kSunR - (fl(y) - kSunY) * (fl(y) - kSunY)));
    for (int x = static_cast<int>(kSunX - half); x <= static_cast<int>(kSunX + half); ++x) {
      const float edge = std::min(1.0f, std::min(fl(x) - (kSunX - half), kSunX + half - fl(x)));
      c.plot(x, y, sun.at(t), edge);
    }
  }
  ridge(c, 300, 52, 0.006f, 17, kHorizon, {{{0.0f, hex(0x5A1A6A)}, {1.0f, hex(0x2A0A40)}}});
  ridge(c, 305, 26, 0.012f, 29, kHorizon, {{{0.0f, hex(0x2A0838)}, {1.0f, hex(0x12041E)}}});
  // the plain and its grid, fading into a haze at the horizon
  c.vertical_gradient(kHorizon, kHeight, {{{0.0f, hex(0x3A0E4A)}, {1.0f, hex(0x080214)}}});
  for (int y = kHorizon; y < kHeight; ++y) {
    const float depth = fl(y - kHorizon + 1);
    const float z = 60.0f / depth;
    // Square cells, kGrid lines to a unit both ways. How far the grid moves
    // per pixel: lines closer together than a few pixels fade out
    // instead of breaking into a moire near the horizon.
    constexpr float kGrid = 4;
    const float per_row = kGrid * 60.0f / (depth * depth), per_column = kGrid * z / 60.0f;
    const float fade_z = std::clamp((0.16f - per_row) / 0.08f, 0.0f, 1.0f);
    const float haze = std::exp(-z * 0.08f);
    for (int x = 0; x < kWidth; ++x) {
      const float wx = (fl(x) - 320.0f) * z / 60.0f;
      // The lines running into the distance lean as they leave the centre:
      // their spacing is measured across them, not along the row.
      const float across = per_column * std::sqrt(1 + wx * wx);
      const float fade_x = std::clamp((0.2f - across) / 0.1f, 0.0f, 1.0f);
      const float gx = std::abs(wx * kGrid - std::round(wx * kGrid)) / std::max(across, 0.02f);
      const float gz = std::abs(z * kGrid - std::round(z * kGrid)) / std::max(per_row, 0.02f);
      const float line = std::max(std::clamp(1.2f - gx, 0.0f, 1.0f) * fade_x,
                                  std::clamp(1.2f - gz, 0.0f, 1.0f) * fade_z) *
                         haze;
      if (line > 0) c.plot(x, y, mix(hex(0x40F0FF), hex(0xFF60E0), z / 30.0f), line);
    }
  }
  c.glow(320, kHorizon, 330, hex(0xFF60A0), 0.25f);
  c.title_lettering("ZEB-4", 320, 24, 6, kChrome, hex(0x10082A));
  centred(c, 420, "THE DISK MAGAZINE FOR PLAYERS", hex(0xFFE8FF), 2);
  centred(c, 446, "ISSUE 4", hex(0x70F0FF), 2);
  press_any_key(c, 320 + Canvas::text_width(kPressAnyKey) / 2, 468, hex(0xFFF0FF));
}

// A ringed planet rising over a moon's horizon, the name in gold.
void draw_intro_2(Canvas& c) {
  c.vertical_gradient(0, kHeight, {{{0.0f, hex(0x020208)}, {1.0f, hex(0x0A0A24)}}});
  // nebula: two noise layers in violet and teal
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float n1 = fbm(fl(x) * 0.006f, fl(y) * 0.006f, 6, 3);
      const float n2 = fbm(fl(x) * 0.01f + 9, fl(y) * 0.01f, 5, 8);
      const float a = std::max(0.0f, n1 - 0.45f) * 2.2f, b = std::max(0.0f, n2 - 0.5f) * 2.0f;
      c.plot(x, y, hex(0x8A2ABA), a * 0.8f);
      c.plot(x, y, hex(0x1AA0B0), b * 0.5f);
    }
  }
  starfield(c, 0, kHeight, 700, 77);
  // the planet, lit from the upper left, with banded clouds
  constexpr float kPx = 430, kPy = 250, kPr = 150;
  c.glow(kPx, kPy, kPr * 1.5f, hex(0x3A6AFF), 0.4f);
  const Ramp bands = {{{0.0f, hex(0xE8C890)},
                       {0.3f, hex(0xC07840)},
                       {0.5f, hex(0xF0E0B0)},
                       {0.7f, hex(0xA05A30)},
                       {1.0f, hex(0xE0B080)}}};
  for (int y = static_cast<int>(kPy - kPr); y <= static_cast<int>(kPy + kPr); ++y) {
    for (int x = static_cast<int>(kPx - kPr); x <= static_cast<int>(kPx + kPr); ++x) {
      const float dx = (fl(x) - kPx) / kPr, dy = (fl(y) - kPy) / kPr;
      const float d2 = dx * dx + dy * dy;
      if (d2 > 1) continue;
      const float dz = std::sqrt(1 - d2);
      const float light = std::max(0.0f, -0.6f * dx - 0.5f * dy + 0.62f * dz);
      const float lat = dy + 0.08f * fbm(fl(x) * 0.02f, fl(y) * 0.08f, 4, 12);
      Rgb col = bands.at(std::fmod(lat * 2.5f + 5.0f, 1.0f));
      col = col * (0.08f + 0.95f * light);
      col = mix(col, hex(0x6A9AFF), std::pow(1 - dz, 3.0f) * 0.6f);
      c.plot(x, y, col, std::min(1.0f, (1 - std::sqrt(d2)) * kPr));
    }
  }
  // the ring: an ellipse band, its far half hidden behind the planet
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float rx = (fl(x) - kPx) / (kPr * 2.1f), ry = (fl(y) - kPy) / (kPr * 0.42f);
      const float r = std::sqrt(rx * rx + ry * ry);
      if (r < 0.62f || r > 1.0f) continue;
      const bool behind =
          fl(y) < kPy && (fl(x) - kPx) * (fl(x) - kPx) + (fl(y) - kPy) * (fl(y) - kPy) < kPr * kPr;
      if (behind) continue;
      const float band = 0.5f + 0.5f * std::sin(r * 90.0f);
      const bool on_planet =
          (fl(x) - kPx) * (fl(x) - kPx) + (fl(y) - kPy) * (fl(y) - kPy) < kPr * kPr;
      // The planet's shadow falls on the ring away from the light (lower
      // right): the disk moved along the light, with a soft edge.
      const float sx = fl(x) - kPx - kPr * 0.22f, sy = fl(y) - kPy - kPr * 0.12f;
      const float shadow_edge = std::sqrt(sx * sx + sy * sy) - kPr;
      const float shadow = on_planet ? 0.0f : std::clamp(0.5f - shadow_edge / 12.0f, 0.0f, 1.0f);
      Rgb col = mix(hex(0xC8B090), hex(0xFFF0D0), band);
      col = col * (1.0f - 0.65f * shadow);
      c.plot(x, y, col, 0.75f * std::min(1.0f, std::min(r - 0.62f, 1.0f - r) * 40));
    }
  }
  // the moon's surface in the foreground, with craters
  ridge(c, 440, 40, 0.004f, 41, kHeight,
        {{{0.0f, hex(0x8A8A9A)}, {0.2f, hex(0x4A4A5A)}, {1.0f, hex(0x141420)}}});
  for (int i = 0; i < 14; ++i) {
    const uint32_t h = hash32(900u + static_cast<uint32_t>(i));
    const float x = static_cast<float>(h % 640), y = 440.0f + static_cast<float>((h >> 12) % 40);
    const float r = 6.0f + static_cast<float>((h >> 20) % 18);
    for (int py = static_cast<int>(y - r * 0.35f); py <= static_cast<int>(y + r * 0.35f); ++py) {
      for (int px = static_cast<int>(x - r); px <= static_cast<int>(x + r); ++px) {
        const float u = (fl(px) - x) / r, v = (fl(py) - y) / (r * 0.3f);
        const float d = u * u + v * v;
        if (d > 1) continue;
        const float rim = std::clamp((d - 0.6f) * 2.5f, 0.0f, 1.0f);
        const Rgb bowl = v < 0 ? hex(0x18181F) : hex(0x3A3A48);
        c.plot(px, py, mix(bowl, v > 0 ? hex(0xA8A8B8) : hex(0x101018), rim), 0.85f);
      }
    }
  }
  c.title_lettering("ZEB-4", 220, 30, 5, kGold, hex(0x200A00));
  // The teasers in two columns: the second starts one letter after the
  // longest word of the first.
  constexpr const char* kTeasers[3][2] = {
      {"REVIEWS", "PREVIEWS"}, {"STRATEGY", "SHOTS"}, {"CONSOLES", "AND MORE"}};
  constexpr int kLeft = 34, kSecond = kLeft + 9 * 16;
  for (int row = 0; row < 3; ++row) {
    const Rgb colour = row == 1 ? hex(0xA0E0FF) : hex(0xFFE0A0);
    c.text(kLeft, 150 + 24 * row, kTeasers[row][0], colour, 2);
    c.text(kSecond, 150 + 24 * row, kTeasers[row][1], colour, 2);
  }
  press_any_key(c, 620, 464, hex(0xF0F0FF));
}

// Night over a harbour town: skyline, lit windows, the moon and its reflection.
void draw_closing(Canvas& c) {
  constexpr int kWater = 330;
  c.vertical_gradient(0, kWater,
                      {{{0.0f, hex(0x040818)}, {0.6f, hex(0x10244A)}, {1.0f, hex(0x3A3A6A)}}});
  starfield(c, 0, 220, 300, 123);
  c.glow(150, 110, 140, hex(0x6A7AAA), 0.35f);
  c.fill_circle(150, 110, 42, hex(0xF4F0DA));
  for (int i = 0; i < 6; ++i) {  // maria on the moon
    const uint32_t h = hash32(50u + static_cast<uint32_t>(i));
    c.fill_circle(135.0f + static_cast<float>(h % 30), 95.0f + static_cast<float>((h >> 8) % 30),
                  4.0f + static_cast<float>((h >> 16) % 8), hex(0xC8C4B0), 0.6f);
  }
  ridge(c, 300, 70, 0.005f, 61, kWater, {{{0.0f, hex(0x1A2040)}, {1.0f, hex(0x141830)}}});
  // buildings: random heights, lit windows
  int x = 0;
  for (uint32_t i = 0; x < kWidth; ++i) {
    const uint32_t h = hash32(300u + i);
    const int w = 28 + static_cast<int>(h % 40);
    const int top = kWater - 40 - static_cast<int>((h >> 8) % 150);
    const Rgb wall =
        mix(hex(0x0A0C1C), hex(0x1C2038), static_cast<float>((h >> 16) % 100) / 100.0f);
    c.fill_rect(x, top, x + w - 2, kWater, wall);
    c.fill_rect(x, top, x + w - 2, top + 2, hex(0x3A4266));
    for (int wy = top + 8; wy < kWater - 8; wy += 10) {
      for (int wx = x + 5; wx < x + w - 8; wx += 8) {
        const uint32_t lit = hash32(static_cast<uint32_t>(wx * 31 + wy * 977));
        if (lit % 5 < 2) {
          const Rgb glow = lit % 3 ? hex(0xFFD070) : hex(0xA0E0FF);
          c.fill_rect(wx, wy, wx + 4, wy + 5, glow, 0.9f);
        }
      }
    }
    x += w;
  }
  // water: the sky mirrored, broken by ripples; the moon's path
  for (int y = kWater; y < kHeight; ++y) {
    const float depth = static_cast<float>(y - kWater) / (kHeight - kWater);
    for (int px = 0; px < kWidth; ++px) {
      const float ripple = fbm(fl(px) * 0.03f, fl(y) * 0.35f, 3, 9) - 0.5f;
      const int sy = kWater - (y - kWater) - static_cast<int>(ripple * 24 * (0.3f + depth));
      Rgb col = c.get(px + static_cast<int>(ripple * 10), sy) * (0.55f - depth * 0.25f);
      col = mix(col, hex(0x081020), depth * 0.5f);
      const float path = std::exp(-std::pow((fl(px) - 150.0f) / (30 + 60 * depth), 2.0f));
      if (ripple > 0.05f) col = mix(col, hex(0xF0EED8), path * 0.8f);
      c.at(px, y) = col;
    }
  }
  c.title_lettering("ZEB-4", 440, 24, 3, kChrome, hex(0x0A0A20));
  c.text(300, 130, "SEE YOU IN ISSUE 5", hex(0xFFE8B0), 2);
  c.text(368, 154, "THANKS FOR READING", hex(0x9AC8FF), 1);
  press_any_key(c, 620, 464, hex(0xFFE8B0));
}

}  // namespace zeb4::picgen
