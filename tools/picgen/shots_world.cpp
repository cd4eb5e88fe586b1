// Screen shots 5-8: a mail plane over an island, a strategy map, a boat race,
// a gem puzzle.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "scenes.h"

namespace zeb4::picgen {
namespace {

float fl(int v) {
  return static_cast<float>(v);
}

float terrain_height(float x, float z) {
  const float n = fbm(x * 0.004f, z * 0.004f, 7, 202);
  return std::max(0.32f, n) * 420.0f;  // below 0.32 is the sea
}

Rgb terrain_colour(float h, float slope, float x, float z) {
  const float detail = fbm(x * 0.05f, z * 0.05f, 3, 5);
  if (h <= 0.32f * 420.0f + 0.1f) return mix(hex(0x1A4A8A), hex(0x2A6AAA), detail);
  const float t = h / 420.0f;
  Rgb col = t < 0.35f   ? hex(0xD8C88A)
            : t < 0.52f ? mix(hex(0x3A8A2A), hex(0x2A6A22), detail)
            : t < 0.62f ? mix(hex(0x5A6A3A), hex(0x7A6A4A), detail)
            : t < 0.7f  ? hex(0x8A8478)
                        : hex(0xF4F4FA);
  return col * std::clamp(0.75f + slope * 0.9f, 0.35f, 1.25f);
}

}  // namespace

// Kestrel Run: the little propeller mail plane seen from behind, low over the
// island at sunset, the hills turning gold, with the mail run's simple panel.
void draw_shot_5(Canvas& c) {
  constexpr int kHorizon = 190;
  const Ramp sky = {{{0.0f, hex(0x1A2A6A)},
                     {0.55f, hex(0x8A6AA0)},
                     {0.85f, hex(0xF0A060)},
                     {1.0f, hex(0xFFD890)}}};
  c.vertical_gradient(0, kHorizon + 200, sky);
  c.glow(150, kHorizon - 10, 230, hex(0xFFC070), 0.6f);
  c.fill_circle(150, kHorizon - 14, 22, hex(0xFFF0C0));
  const Rgb haze = hex(0xF0C090);
  constexpr float kCamHeight = 300, kFocal = 320;
  for (int x = 0; x < kWidth; ++x) {
    int lowest = kHeight;  // the highest screen row drawn so far in this column
    const float dir = (fl(x) - 320) / kFocal;
    for (float z = 20; z < 2400; z *= 1.004f) {
      const float wx = dir * z + 800, wz = z + 300;
      const float h = terrain_height(wx, wz);
      const float slope =
          (terrain_height(wx - 4, wz) - h) / 8 + (terrain_height(wx, wz - 4) - h) / 12;
      const int sy = static_cast<int>(kHorizon + (kCamHeight - h) / z * kFocal);
      if (sy >= lowest) continue;
      Rgb col = terrain_colour(h, slope, wx, wz);
      col = mix(Rgb{col.r * 1.2f, col.g * 0.95f, col.b * 0.55f}, hex(0xD09040), 0.15f);  // gold
      col = mix(col, haze, std::min(1.0f, std::pow(z / 2400, 1.2f)));
      for (int y = std::max(0, sy); y < lowest; ++y) c.at(x, y) = col;
      lowest = std::max(0, sy);
    }
  }
  // the Kestrel from behind and a little above: the tail nearest, the high
  // wing beyond it, the propeller a blur round the nose
  const float px = 320, py = 300;
  c.fill_circle(px, py - 20, 44, hex(0xE8E8E8), 0.25f);  // propeller disc
  for (const float side : {-1.0f, 1.0f}) {               // wheels and legs under the cabin
    c.line(px + side * 10, py - 4, px + side * 30, py + 14, hex(0x2A2A2A));
    c.fill_circle(px + side * 30, py + 16, 6, hex(0x181818));
  }
  c.fill_polygon(
      {{px - 170, py - 36}, {px + 170, py - 36}, {px + 164, py - 24}, {px - 164, py - 24}},
      hex(0xC83A2A));  // the wing
  c.fill_polygon(
      {{px - 170, py - 36}, {px + 170, py - 36}, {px + 168, py - 32}, {px - 168, py - 32}},
      hex(0xF07060));
  for (const float side : {-1.0f, 1.0f})  // wing struts
    c.line(px + side * 18, py + 2, px + side * 90, py - 26, hex(0x3A3A3A));
  c.fill_polygon({{px - 24, py - 30}, {px + 24, py - 30}, {px + 10, py + 56}, {px - 10, py + 56}},
                 hex(0xF0E8D0));  // fuselage, narrowing to the tail
  c.fill_polygon({{px - 2, py - 30}, {px + 24, py - 30}, {px + 10, py + 56}, {px + 2, py + 56}},
                 hex(0xC8C0A8));
  c.fill_polygon({{px - 18, py - 30}, {px + 18, py - 30}, {px + 15, py - 16}, {px - 15, py - 16}},
                 hex(0x5A8AB0));  // the cabin's rear window
  c.fill_polygon({{px - 74, py + 50}, {px + 74, py + 50}, {px + 70, py + 58}, {px - 70, py + 58}},
                 hex(0xC83A2A));  // tailplane
  c.fill_polygon({{px - 3, py + 56}, {px + 3, py + 56}, {px + 2, py + 6}, {px - 1, py + 2}},
                 hex(0xE04A3A));  // fin
  // the mail run's panel
  c.fill_rect(0, 432, kWidth, kHeight, hex(0x1A140E), 0.8f);
  c.fill_rect(0, 432, kWidth, 434, hex(0xD0A050));
  c.text(12, 442, "MAIL RUN 3: NORTHCOMBE", hex(0xFFE0A0), 1);
  c.text(12, 458, "SACKS 12/40", hex(0xFFFFFF), 1);
  c.text(240, 442, "SPEED  105 MPH", hex(0xFFFFFF), 1);
  c.text(240, 458, "HEIGHT 300 FT", hex(0xFFFFFF), 1);
  c.text(440, 442, "WIND  SW 12", hex(0xA0D0FF), 1);
  c.text(440, 458, "SUNSET 18:42", hex(0xFFB060), 1);
  c.text(584, 440, "N", hex(0xFFE060), 2);
  c.fill_polygon({{592, 472}, {598, 458}, {604, 472}, {598, 468}}, hex(0xFFE060));
}

// Iron Provinces' map, painted like an old atlas: parchment lowlands, sepia
// hills, blue-green forests, towns as clusters of roofs, railway lines between
// them, two powers' armies as stacks of regiments, and the season's panel.
void draw_shot_6(Canvas& c) {
  constexpr int kMapWidth = 480, kCell = 24;
  auto height = [](int x, int y) { return fbm(fl(x) * 0.008f, fl(y) * 0.008f, 6, 404); };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      const float h = height(x, y);
      const float shade = (height(x - 2, y - 2) - h) * 30;  // light from the upper left
      Rgb col;
      if (h < 0.42f) {  // the sea, with engraved lines along the coast
        col = mix(hex(0x5A8A90), hex(0x9AC0B8), std::pow(h / 0.42f, 2.0f));
        if (h > 0.36f && static_cast<int>(h * 300) % 4 == 0) col = col * 0.8f;
      } else if (h < 0.44f) {
        col = hex(0xC8A870);  // the shore, inked
      } else if (h < 0.6f) {
        col = mix(hex(0xEAD8AE), hex(0xD8C08C), (h - 0.44f) / 0.16f);
        const float forest = fbm(fl(x) * 0.03f, fl(y) * 0.03f, 3, 77);
        if (forest > 0.55f) {  // forests as blue-green tree dots
          col = mix(col, hex(0x4A8A7A), 0.55f);
          if ((hash32(static_cast<uint32_t>(x / 4 * 977 + y / 4 * 131)) & 3) == 0)
            col = hex(0x2E6A5E);
        }
      } else {  // sepia hills, hatched
        col = mix(hex(0xC09A62), hex(0x7A5430), std::clamp((h - 0.6f) * 5, 0.0f, 1.0f));
        if ((x + y) % 5 == 0 && shade < 0) col = col * 0.75f;
      }
      col = col * std::clamp(1.0f + shade * 0.6f, 0.7f, 1.25f);
      const float age = fbm(fl(x) * 0.02f, fl(y) * 0.02f, 3, 5);  // the paper's foxing
      col = mix(col, hex(0xB89860), std::max(0.0f, age - 0.62f) * 0.8f);
      c.at(x, y) = col;
    }
  }
  // towns and units on land cells
  struct Piece {
    int col, row;
    char kind;  // T town, r red unit, b blue unit
  };
  static const std::array<Piece, 11> kPieces = {{{4, 5, 'T'},
                                                 {12, 8, 'T'},
                                                 {7, 15, 'T'},
                                                 {5, 6, 'r'},
                                                 {6, 6, 'r'},
                                                 {5, 7, 'r'},
                                                 {13, 9, 'b'},
                                                 {14, 9, 'b'},
                                                 {11, 10, 'b'},
                                                 {8, 14, 'r'},

                                                 {3, 12, 'T'}}};
  for (const auto& p : kPieces) {
    const int x = p.col * kCell, y = p.row * kCell;
    if (p.kind == 'T') {
      for (int i = 0; i < 4; ++i) {
        const int hx = x + 3 + (i % 2) * 10, hy = y + 3 + (i / 2) * 10;
        c.fill_rect(hx, hy + 3, hx + 8, hy + 9, hex(0xE8D8B0));
        c.fill_polygon(
            {{fl(hx) - 1, fl(hy) + 3}, {fl(hx) + 4, fl(hy) - 1}, {fl(hx) + 9, fl(hy) + 3}},
            hex(0xB03A20));
      }
    } else {  // an army: a stack of regiment counters under its general's flag
      const Rgb team = p.kind == 'r' ? hex(0x2A6A3A) : hex(0x8A2A2A);
      for (int k = 2; k >= 0; --k)
        c.bevel_box(x + 2 + k * 2, y + 6 - k * 2, x + kCell - 4 + k * 2, y + kCell - 2 - k * 2,
                    team, 1);
      c.fill_rect(x + 8, y - 8, x + 9, y + 4, hex(0x2A2018));
      c.fill_polygon({{fl(x) + 9, fl(y) - 8}, {fl(x) + 18, fl(y) - 5}, {fl(x) + 9, fl(y) - 2}},
                     p.kind == 'r' ? hex(0x40C060) : hex(0xE04040));
    }
  }
  // railway lines between the towns, as an atlas draws them: a black line
  // with white ties
  const auto railway = [&](float x0, float y0, float x1, float y1) {
    c.line(x0, y0, x1, y1, hex(0x201810));
    const float len = std::hypot(x1 - x0, y1 - y0);
    for (float t = 0; t < len; t += 6) {
      const float px = x0 + (x1 - x0) * t / len, py = y0 + (y1 - y0) * t / len;
      c.line(px - (y1 - y0) / len * 2, py + (x1 - x0) / len * 2, px + (y1 - y0) / len * 2,
             py - (x1 - x0) / len * 2, hex(0x201810));
    }
  };
  railway(4 * kCell + 12, 5 * kCell + 12, 12 * kCell + 12, 8 * kCell + 12);
  railway(4 * kCell + 12, 5 * kCell + 12, 3 * kCell + 12, 12 * kCell + 12);
  railway(3 * kCell + 12, 12 * kCell + 12, 7 * kCell + 12, 15 * kCell + 12);
  // province names in the atlas's hand
  c.text(70, 104, "ASHFORD", hex(0x3A2A18), 1, false);
  c.text(268, 178, "VARNISH", hex(0x3A2A18), 1, false);
  c.text(150, 380, "LUSK", hex(0x3A2A18), 1, false);
  c.text(40, 318, "MARROW VALE", hex(0x3A2A18), 1, false);
  // the selected unit and its moves
  c.fill_rect(6 * kCell, 6 * kCell, 7 * kCell, 6 * kCell + 2, hex(0xFFFF60));
  for (int r = 5; r <= 8; ++r) {
    for (int q = 4; q <= 9; ++q)
      c.fill_rect(q * kCell + 1, r * kCell + 1, (q + 1) * kCell, (r + 1) * kCell, hex(0xFFFFA0),
                  0.12f);
  }
  // the side panel
  for (int y = 0; y < kHeight; ++y) {
    for (int x = kMapWidth; x < kWidth; ++x)
      c.at(x, y) = mix(hex(0x3A3028), hex(0x54463A), fbm(fl(x) * 0.1f, fl(y) * 0.1f, 3, 8));
  }
  c.fill_rect(kMapWidth, 0, kMapWidth + 3, kHeight, hex(0xB0A080));
  c.fill_rect(kMapWidth + 12, 12, kWidth - 12, 132, hex(0x000000));
  for (int y = 0; y < 118; ++y) {  // the overview map
    for (int x = 0; x < 134; ++x)
      c.at(kMapWidth + 13 + x, 13 + y) = c.get(x * kMapWidth / 134, y * kHeight / 118);
  }
  c.fill_rect(kMapWidth + 13 + 20, 13 + 20, kMapWidth + 13 + 60, 13 + 21, hex(0xFFFFFF));
  c.fill_rect(kMapWidth + 13 + 20, 13 + 60, kMapWidth + 13 + 60, 13 + 61, hex(0xFFFFFF));
  c.fill_rect(kMapWidth + 13 + 20, 13 + 20, kMapWidth + 13 + 21, 13 + 61, hex(0xFFFFFF));
  c.fill_rect(kMapWidth + 13 + 59, 13 + 20, kMapWidth + 13 + 60, 13 + 61, hex(0xFFFFFF));
  c.text(kMapWidth + 14, 146, "SPRING", hex(0xFFE0A0), 2);
  c.text(kMapWidth + 14, 164, "OF 1861", hex(0xFFE0A0), 1);
  c.text(kMapWidth + 14, 180, "GOLD  1250", hex(0xF0D040), 1);
  c.text(kMapWidth + 14, 194, "GRAIN  340", hex(0x90E070), 1);
  c.text(kMapWidth + 14, 208, "COAL   115", hex(0xC0C0D0), 1);
  c.bevel_box(kMapWidth + 12, 232, kWidth - 12, 340, hex(0x5A4A3A), 2);
  c.text(kMapWidth + 20, 240, "2ND ARMY", hex(0xFFFFFF), 1);
  c.text(kMapWidth + 20, 258, "GEN. HALE", hex(0xE0D0B0), 1);
  c.text(kMapWidth + 20, 272, "6 REGIMENTS", hex(0xE0D0B0), 1);
  c.text(kMapWidth + 20, 286, "SUPPLY: RAIL", hex(0x90E070), 1);
  c.bevel_box(kMapWidth + 12, 360, kWidth - 12, 392, hex(0x7A5A30), 2);
  c.text(kMapWidth + 22, 372, "END SEASON", hex(0xFFF0C0), 1);
  c.bevel_box(kMapWidth + 12, 400, kWidth - 12, 432, hex(0x5A4A3A), 2);
  c.text(kMapWidth + 38, 412, "ORDERS", hex(0xFFF0C0), 1);
}

// A powerboat race on open water: waves in perspective, the wake, the buoys.
void draw_shot_7(Canvas& c) {
  constexpr int kHorizon = 180;
  c.vertical_gradient(0, kHorizon, {{{0.0f, hex(0x3A8AE0)}, {1.0f, hex(0xD8ECFA)}}});
  for (int y = 20; y < 130; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float n = fbm(fl(x) * 0.006f, fl(y) * 0.03f, 5, 55);
      c.plot(x, y, hex(0xFFFFFF), std::clamp((n - 0.55f) * 4, 0.0f, 0.85f));
    }
  }
  ridge(c, kHorizon, 26, 0.01f, 56, kHorizon, {{{0.0f, hex(0x4A7A5A)}, {1.0f, hex(0x3A6A4A)}}});
  for (int y = kHorizon; y < kHeight; ++y) {
    const float p = fl(y - kHorizon + 1) / fl(kHeight - kHorizon);
    const float z = 1 / p;
    for (int x = 0; x < kWidth; ++x) {
      const float wx = (fl(x) - 320) * z / 320, wz = z * 6;
      const float w = fbm(wx * 3, wz * 1.2f, 4, 66);
      const float slope = fbm(wx * 3, wz * 1.2f + 0.05f, 4, 66) - w;
      Rgb col = mix(hex(0x0A3A6A), hex(0x2A7AB0), std::clamp(0.5f + slope * 12, 0.0f, 1.0f));
      col = mix(col, hex(0xD8ECFA), std::exp(-p * 5) * 0.75f);  // the sky's reflection far off
      if (w > 0.68f) col = mix(col, hex(0xFFFFFF), (w - 0.68f) * 3);  // white caps
      c.at(x, y) = col;
    }
  }
  // the wake: a foaming V behind the boat
  for (int y = 300; y < kHeight; ++y) {
    const float spread = (fl(y) - 300) * 0.9f;
    for (int x = 0; x < kWidth; ++x) {
      const float d = std::min(std::abs(fl(x) - (320 - spread)), std::abs(fl(x) - (320 + spread)));
      const float inner = std::abs(fl(x) - 320) < spread ? 0.35f : 0.0f;
      const float foam = fbm(fl(x) * 0.08f, fl(y) * 0.08f, 3, 67);
      const float a = std::max(std::exp(-d * d / 200) * 0.9f, inner * foam);
      c.plot(x, y, hex(0xF4FAFF), a * (0.6f + foam * 0.5f));
    }
  }
  // buoys and a rival boat further ahead
  for (int i = 0; i < 5; ++i) {
    const float p = 0.12f + 0.15f * fl(i);
    const float y = kHorizon + p * (kHeight - kHorizon),
                x = 320 + (i % 2 ? -1.0f : 1.0f) * (60 + 420 * p);
    const float s = 26 * p + 3;
    c.fill_circle(x, y - s, s, hex(0xFF7A10));
    c.fill_circle(x - s * 0.3f, y - s * 1.3f, s * 0.3f, hex(0xFFD0A0), 0.7f);
    c.fill_rect(static_cast<int>(x - s), static_cast<int>(y - s * 0.7f), static_cast<int>(x + s),
                static_cast<int>(y - s * 0.45f), hex(0xF0F0F0));
  }
  // A powerboat from behind: spray at the stern, a V-shaped transom, the deck,
  // the windscreen and the driver, the outboard between the wake's arms.
  auto boat = [&](float cx, float by, float w, Rgb hull) {
    c.glow(cx, by, w * 0.45f, hex(0xFFFFFF), 0.5f);
    c.fill_polygon({{cx - w * 0.5f, by - w * 0.22f},
                    {cx + w * 0.5f, by - w * 0.22f},
                    {cx + w * 0.36f, by - w * 0.04f},
                    {cx, by + w * 0.03f},
                    {cx - w * 0.36f, by - w * 0.04f}},
                   hull);
    c.fill_polygon({{cx - w * 0.36f, by - w * 0.04f},
                    {cx, by + w * 0.03f},
                    {cx + w * 0.36f, by - w * 0.04f},
                    {cx + w * 0.3f, by - w * 0.08f},
                    {cx - w * 0.3f, by - w * 0.08f}},
                   hull * 0.55f);
    c.fill_rect(static_cast<int>(cx - w * 0.5f), static_cast<int>(by - w * 0.16f),
                static_cast<int>(cx + w * 0.5f), static_cast<int>(by - w * 0.13f), hex(0xF4F4F4));
    c.fill_polygon({{cx - w * 0.5f, by - w * 0.22f},
                    {cx + w * 0.5f, by - w * 0.22f},
                    {cx + w * 0.4f, by - w * 0.27f},
                    {cx - w * 0.4f, by - w * 0.27f}},
                   hex(0xE8E8EC));
    c.fill_polygon({{cx - w * 0.26f, by - w * 0.27f},
                    {cx + w * 0.26f, by - w * 0.27f},
                    {cx + w * 0.2f, by - w * 0.4f},
                    {cx - w * 0.2f, by - w * 0.4f}},
                   hex(0x6AA0C8), 0.75f);
    c.fill_circle(cx - w * 0.06f, by - w * 0.36f, w * 0.05f, hex(0xF0C020));
    c.fill_rect(static_cast<int>(cx - w * 0.11f), static_cast<int>(by - w * 0.33f),
                static_cast<int>(cx - w * 0.01f), static_cast<int>(by - w * 0.27f), hex(0x2A2A3A));
    c.fill_rect(static_cast<int>(cx - w * 0.06f), static_cast<int>(by - w * 0.1f),
                static_cast<int>(cx + w * 0.06f), static_cast<int>(by + w * 0.06f), hex(0x1A1A22));
    c.fill_rect(static_cast<int>(cx - w * 0.08f), static_cast<int>(by - w * 0.16f),
                static_cast<int>(cx + w * 0.08f), static_cast<int>(by - w * 0.08f), hex(0x30303A));
    for (int i = 0; i < 40; ++i) {  // spray thrown up by the propeller
      const uint32_t h = hash32(4400u + static_cast<uint32_t>(i) + static_cast<uint32_t>(cx));
      const float a = fl(static_cast<int>(h % 314)) / 100.0f;
      const float r = w * (0.05f + fl(static_cast<int>((h >> 9) % 100)) / 100.0f * 0.25f);
      c.fill_circle(cx + std::cos(a) * r * 1.6f, by + w * 0.04f - std::sin(a) * r * 0.6f,
                    w * 0.012f + 1, hex(0xFFFFFF), 0.7f);
    }
  };
  boat(250, 232, 60, hex(0x2A6AE0));
  boat(320, 330, 220, hex(0xE02A2A));
  // Cresting a swell: the whole view rolls a few degrees, the panels do not.
  const Canvas level = c;
  constexpr float kRoll = 0.07f;  // radians
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float dx = fl(x) - 320, dy = fl(y) - 240;
      const float sx = 320 + dx * std::cos(kRoll) - dy * std::sin(kRoll);
      const float sy = 240 + dx * std::sin(kRoll) + dy * std::cos(kRoll) - 12;
      c.at(x, y) = level.get(std::clamp(static_cast<int>(sx), 0, kWidth - 1),
                             std::clamp(static_cast<int>(sy), 0, kHeight - 1));
    }
  }
  c.fill_rect(10, 10, 200, 70, hex(0x000000), 0.5f);
  c.text(20, 18, "LAP 1/5", hex(0xFFFFFF), 2);
  c.text(20, 44, "POS 2/6", hex(0xFFD040), 2);
  c.fill_rect(450, 400, 630, 470, hex(0x000000), 0.5f);
  c.text(462, 410, "64", hex(0xFFFFFF), 4);
  c.text(536, 436, "KNOTS", hex(0x80E0FF), 1);
  c.text(462, 452, "FUEL", hex(0xFFFFFF), 1);
  for (int i = 0; i < 10; ++i)
    c.fill_rect(500 + i * 12, 452, 510 + i * 12, 460, hex(0x40E0FF), i < 6 ? 1.0f : 0.2f);
}

// Tumblestones, two players on the frozen lake: pairs of gems falling into two
// tall, narrow wells, a line of three blue gems shattering in a chain on the
// left, and the grey rubble it sends dropping into the rival's well.
void draw_shot_8(Canvas& c) {
  c.vertical_gradient(0, 170, {{{0.0f, hex(0x8AB8E8)}, {1.0f, hex(0xE0F0FF)}}});
  ridge(c, 170, 40, 0.01f, 88, 170, {{{0.0f, hex(0xF4F8FF)}, {1.0f, hex(0xB8C8E0)}}});
  for (int y = 170; y < kHeight; ++y) {  // the lake's ice, scratched by skates
    for (int x = 0; x < kWidth; ++x) {
      const float n = fbm(fl(x) * 0.01f, fl(y) * 0.04f, 4, 90);
      Rgb ice = mix(hex(0x9AC8E8), hex(0xDCEEFF), n);
      if (std::abs(fbm(fl(x) * 0.006f, fl(y) * 0.006f, 3, 91) - 0.5f) < 0.006f) ice = hex(0xFFFFFF);
      c.at(x, y) = ice;
    }
  }
  constexpr int kCell = 30, kCols = 6, kRows = 13, kTop = 52;
  const std::map<char, Rgb> kGems = {{'r', hex(0xE83040)},
                                     {'g', hex(0x30C060)},
                                     {'b', hex(0x3080F0)},
                                     {'y', hex(0xF0D030)},
                                     {'p', hex(0xB050E0)}};
  // A faceted gem; a capital letter is a gem shattering in the chain.
  auto gem = [&](float x, float y, char t) {
    const float cx = x + kCell / 2.0f, cy = y + kCell / 2.0f, r = kCell / 2.0f - 1;
    if (t == 'x') {  // grey rubble
      c.fill_circle(cx, cy, r, hex(0x505058));
      c.fill_circle(cx - 2, cy - 2, r - 3, hex(0x8A8A94));
      for (int k = 0; k < 4; ++k)
        c.fill_circle(cx - 6 + fl(k * 4), cy + fl((k * 5) % 7) - 3, 1.5f, hex(0x404048));
      return;
    }
    const bool bursting = t >= 'A' && t <= 'Z';
    const Rgb g = kGems.at(static_cast<char>(bursting ? t - 'A' + 'a' : t));
    if (bursting) c.glow(cx, cy, kCell * 1.2f, hex(0xFFFFFF), 0.8f);
    std::vector<Point> outline;
    for (int k = 0; k < 8; ++k) {
      const float ang = (fl(k) + 0.5f) * 0.7854f;
      outline.push_back({cx + std::cos(ang) * r, cy + std::sin(ang) * r});
    }
    c.fill_polygon(outline, g * 0.55f);
    for (auto& pt : outline) pt = {cx + (pt.x - cx) * 0.72f, cy + (pt.y - cy) * 0.72f};
    c.fill_polygon(outline, bursting ? mix(g, hex(0xFFFFFF), 0.5f) : g);
    c.fill_polygon({{cx - r * 0.6f, cy - r * 0.2f}, {cx - r * 0.2f, cy - r * 0.6f}, {cx, cy}},
                   mix(g, hex(0xFFFFFF), 0.55f));
    c.fill_circle(cx - r * 0.35f, cy - r * 0.35f, 2, hex(0xFFFFFF), 0.9f);
    if (bursting) {
      for (int k = 0; k < 6; ++k) {
        const float ang = fl(k) * 1.047f;
        c.line(cx + std::cos(ang) * r, cy + std::sin(ang) * r, cx + std::cos(ang) * r * 1.7f,
               cy + std::sin(ang) * r * 1.7f, hex(0xFFFFFF), 0.9f);
      }
    }
  };
  auto well = [&](int left, const char* const rows[kRows]) {
    c.fill_rect(left - 8, kTop - 8, left + kCols * kCell + 8, kTop + kRows * kCell + 8,
                hex(0xE8F4FF));
    c.fill_rect(left - 4, kTop - 4, left + kCols * kCell + 4, kTop + kRows * kCell + 4,
                hex(0x406080));
    c.fill_rect(left, kTop, left + kCols * kCell, kTop + kRows * kCell, hex(0x081830), 0.85f);
    for (int r = 0; r < kRows; ++r) {
      for (int q = 0; q < kCols; ++q) {
        if (rows[r][q] != '.') gem(fl(left + q * kCell), fl(kTop + r * kCell), rows[r][q]);
      }
    }
  };
  // Player one: the falling pair above, three blues shattering on row 10.
  static const char* const kLeftWell[kRows] = {"......", "......", "..pr..", "......", "......",
                                               "......", "......", "....y.", "r...yp", "gb..rp",
                                               "rgBBBy", "yrpgbr", "bpyrgg"};
  // Player two: the rubble of that chain falling in on top.
  static const char* const kRightWell[kRows] = {"xxxxxx", ".x..x.", "......", "....y.", "....b.",
                                                "......", ".y....", ".yp...", "rbpg..", "gbrgy.",
                                                "bgyrby", "ryxbgr", "gppyrb"};
  well(40, kLeftWell);
  well(420, kRightWell);
  // the middle: stage, the next pairs, the scores
  c.fill_rect(240, 52, 400, 442, hex(0x081830), 0.75f);
  c.text(256, 60, "STAGE 3", hex(0xFFFFFF), 2);
  c.text(256, 80, "FROZEN LAKE", hex(0xC8E8FF), 1);
  c.text(256, 110, "1P NEXT", hex(0xFFE060), 1);
  gem(260, 124, 'g');
  gem(290, 124, 'y');
  c.text(256, 170, "2P NEXT", hex(0xFFE060), 1);
  gem(260, 184, 'r');
  gem(290, 184, 'r');
  c.text(256, 240, "1P", hex(0xFFE060), 1);
  c.text(256, 254, "0048250", hex(0xFFFFFF), 2);
  c.text(256, 290, "2P", hex(0xFFE060), 1);
  c.text(256, 304, "0031870", hex(0xFFFFFF), 2);
  c.text(256, 350, "WINS 2 - 1", hex(0xFFFFFF), 1);
  // the chain, announced over the left well
  c.text(64, 236, "CHAIN x3!", hex(0xFFF0A0), 2);
  c.text(450, 446, "RUBBLE x6", hex(0xFF8080), 1);
}

}  // namespace zeb4::picgen
