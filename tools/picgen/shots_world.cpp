// Screen shots 5-8: a flight over terrain, a strategy map, a boat race, a puzzle.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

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

// A flight over islands: a height-map landscape in fog, a green head-up display.
void draw_shot_5(Canvas& c) {
  constexpr int kHorizon = 170;
  const Ramp sky = {{{0.0f, hex(0x2050A0)}, {0.8f, hex(0x90B8E0)}, {1.0f, hex(0xD0E0F0)}}};
  c.vertical_gradient(0, kHorizon + 200, sky);
  c.glow(500, 90, 200, hex(0xFFF0C0), 0.5f);
  const Rgb fog = hex(0xC8DCF0);
  constexpr float kCamHeight = 330, kFocal = 320;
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
      const Rgb col =
          mix(terrain_colour(h, slope, wx, wz), fog, std::min(1.0f, std::pow(z / 2400, 1.3f)));
      for (int y = std::max(0, sy); y < lowest; ++y) c.at(x, y) = col;
      lowest = std::max(0, sy);
    }
  }
  // the head-up display
  const Rgb hud = hex(0x60FF80);
  for (int i = -2; i <= 2; ++i) {  // pitch ladder
    if (i == 0) continue;
    const int y = 240 + i * 50;
    c.fill_rect(240, y, 290, y + 2, hud, 0.85f);
    c.fill_rect(350, y, 400, y + 2, hud, 0.85f);
    c.text(206, y - 3, std::to_string(-i * 10), hud, 1, false);
  }
  c.fill_rect(180, 239, 290, 241, hud);
  c.fill_rect(350, 239, 460, 241, hud);
  c.line(300, 240, 310, 250, hud);
  c.line(310, 250, 320, 240, hud);
  c.line(320, 240, 330, 250, hud);
  c.line(330, 250, 340, 240, hud);
  c.fill_rect(200, 16, 440, 18, hud, 0.8f);  // heading tape
  for (int i = 0; i <= 12; ++i) c.fill_rect(200 + i * 20, 18, 202 + i * 20, i % 2 ? 24 : 30, hud);
  c.text(306, 34, "270", hud, 1, false);
  c.text(196, 34, "W", hud, 1, false);
  c.fill_rect(36, 150, 38, 330, hud);
  c.text(44, 234, "420", hud, 2, false);
  c.text(44, 256, "KTS", hud, 1, false);
  c.fill_rect(602, 150, 604, 330, hud);
  c.text(530, 234, "2450", hud, 2, false);
  c.text(564, 256, "FT", hud, 1, false);
  c.text(20, 440, "GEAR UP  FLAPS 0", hud, 1, false);
  c.text(470, 440, "WPT 3  12.4 NM", hud, 1, false);
}

// A strategy map seen from above: coasts, forests, hills, towns, two armies.
void draw_shot_6(Canvas& c) {
  constexpr int kMapWidth = 480, kCell = 24;
  auto height = [](int x, int y) { return fbm(fl(x) * 0.008f, fl(y) * 0.008f, 6, 404); };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      const float h = height(x, y);
      const float shade = (height(x - 2, y - 2) - h) * 30;  // light from the upper left
      Rgb col;
      if (h < 0.42f) {
        col = mix(hex(0x103A7A), hex(0x2A6AB0), std::pow(h / 0.42f, 3.0f));
        if (std::sin(fl(x) * 0.3f + fl(y) * 0.2f + fbm(fl(x) * 0.05f, fl(y) * 0.05f, 2, 1) * 8) >
            0.92f)
          col = col * 1.25f;
      } else if (h < 0.45f) {
        col = hex(0xD8C890);
      } else if (h < 0.6f) {
        col = mix(hex(0x5AA03A), hex(0x3A7A2A), (h - 0.45f) / 0.15f);
        const float forest = fbm(fl(x) * 0.03f, fl(y) * 0.03f, 3, 77);
        if (forest > 0.55f) {
          col = hex(0x1E5A1E);
          if ((hash32(static_cast<uint32_t>(x / 5 * 977 + y / 5 * 131)) & 7) == 0)
            col = hex(0x2E7A2A);
        }
      } else {
        col = mix(hex(0x8A7A5A), hex(0xE8E8E8), std::clamp((h - 0.62f) * 6, 0.0f, 1.0f));
      }
      col = col * std::clamp(1.0f + shade, 0.55f, 1.4f);
      if (x % kCell == 0 || y % kCell == 0) col = mix(col, hex(0x000000), 0.18f);
      c.at(x, y) = col;
    }
  }
  // towns and units on land cells
  struct Piece {
    int col, row;
    char kind;  // T town, r red unit, b blue unit
  };
  static const std::array<Piece, 12> kPieces = {{{4, 5, 'T'},
                                                 {12, 8, 'T'},
                                                 {7, 15, 'T'},
                                                 {5, 6, 'r'},
                                                 {6, 6, 'r'},
                                                 {5, 7, 'r'},
                                                 {13, 9, 'b'},
                                                 {14, 9, 'b'},
                                                 {11, 10, 'b'},
                                                 {8, 14, 'r'},
                                                 {16, 4, 'b'},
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
    } else {
      const Rgb team = p.kind == 'r' ? hex(0xD02A2A) : hex(0x2A5AD8);
      c.fill_rect(x + 4, y + 5, x + kCell - 2, y + kCell - 1, hex(0x000000), 0.4f);
      c.bevel_box(x + 2, y + 2, x + kCell - 4, y + kCell - 4, team, 2);
      c.text(x + 6, y + 6, p.kind == 'r' ? "I" : "C", hex(0xFFFFFF), 1, false);
    }
  }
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
  c.text(kMapWidth + 14, 146, "TURN 14", hex(0xFFE0A0), 2);
  c.text(kMapWidth + 14, 176, "GOLD  1250", hex(0xF0D040), 1);
  c.text(kMapWidth + 14, 192, "FOOD   340", hex(0x90E070), 1);
  c.text(kMapWidth + 14, 208, "ORE    115", hex(0xC0C0D0), 1);
  c.bevel_box(kMapWidth + 12, 232, kWidth - 12, 340, hex(0x5A4A3A), 2);
  c.text(kMapWidth + 20, 240, "INFANTRY", hex(0xFFFFFF), 1);
  c.text(kMapWidth + 20, 258, "STR  8/10", hex(0xE0D0B0), 1);
  c.text(kMapWidth + 20, 272, "MOVES 3", hex(0xE0D0B0), 1);
  c.text(kMapWidth + 20, 286, "FOREST +2", hex(0x90E070), 1);
  c.bevel_box(kMapWidth + 12, 360, kWidth - 12, 392, hex(0x7A5A30), 2);
  c.text(kMapWidth + 30, 372, "END TURN", hex(0xFFF0C0), 1);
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

// A falling-blocks puzzle: a well of bevelled gems, the next piece and the score.
void draw_shot_8(Canvas& c) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool check = ((x + y) / 40 + (x - y + 960) / 40) % 2;
      const Rgb base = mix(hex(0x2A0A4A), hex(0x0A2A5A), fl(y) / kHeight);
      c.at(x, y) = check ? base : base * 1.25f;
    }
  }
  constexpr int kCell = 22, kCols = 10, kRowsInWell = 20, kLeft = 170, kTop = 20;
  static const std::array<Rgb, 7> kGems = {hex(0xE83030), hex(0xF0A020), hex(0xF0E040),
                                           hex(0x30D050), hex(0x30B0F0), hex(0x5050F0),
                                           hex(0xC040E0)};
  auto gem = [&](int x, int y, int colour) {
    const Rgb g = kGems[static_cast<size_t>(colour)];
    c.bevel_box(x, y, x + kCell, y + kCell, g, 3);
    c.fill_polygon({{fl(x) + 5, fl(y) + 5}, {fl(x) + 11, fl(y) + 5}, {fl(x) + 5, fl(y) + 11}},
                   hex(0xFFFFFF), 0.7f);
  };
  c.fill_rect(kLeft - 6, kTop - 6, kLeft + kCols * kCell + 6, kTop + kRowsInWell * kCell + 6,
              hex(0x9090B0));
  c.fill_rect(kLeft - 3, kTop - 3, kLeft + kCols * kCell + 3, kTop + kRowsInWell * kCell + 3,
              hex(0x303048));
  c.fill_rect(kLeft, kTop, kLeft + kCols * kCell, kTop + kRowsInWell * kCell, hex(0x06060E), 0.9f);
  for (int r = 0; r < kRowsInWell; ++r) {
    for (int q = 0; q < kCols; ++q)
      c.fill_rect(kLeft + q * kCell, kTop + r * kCell, kLeft + q * kCell + 1,
                  kTop + (r + 1) * kCell, hex(0x20203A));
  }
  // the stack: fuller towards the bottom, one gap per row
  for (int r = 11; r < kRowsInWell; ++r) {
    const uint32_t h = hash32(static_cast<uint32_t>(r) * 17u + 3u);
    const int gap = static_cast<int>(h % kCols);
    const int height_here = r - 11;
    for (int q = 0; q < kCols; ++q) {
      const uint32_t cell = hash32(static_cast<uint32_t>(r * 31 + q));
      if (q == gap || static_cast<int>(cell % 10) > height_here + 3) continue;
      gem(kLeft + q * kCell, kTop + r * kCell, static_cast<int>((cell >> 8) % 7));
    }
  }
  // the falling piece and its landing shadow
  static const int kPiece[4][2] = {{4, 4}, {5, 4}, {6, 4}, {5, 5}};
  for (const auto& b : kPiece) gem(kLeft + b[0] * kCell, kTop + b[1] * kCell, 6);
  for (const auto& b : kPiece)
    c.fill_rect(kLeft + b[0] * kCell + 2, kTop + (b[1] + 5) * kCell + 2,
                kLeft + (b[0] + 1) * kCell - 2, kTop + (b[1] + 6) * kCell - 2, hex(0xC040E0),
                0.25f);
  // the side panels
  auto panel = [&](int x0, int y0, int x1, int y1, const std::string& title) {
    c.fill_rect(x0, y0, x1, y1, hex(0x000000), 0.6f);
    c.fill_rect(x0, y0, x1, y0 + 2, hex(0x9090B0));
    c.text(x0 + 8, y0 + 8, title, hex(0xC0C0FF), 1);
  };
  panel(420, 20, 600, 140, "NEXT");
  static const int kNext[4][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 1}};
  for (const auto& b : kNext) gem(460 + b[0] * kCell, 60 + b[1] * kCell, 3);
  panel(420, 160, 600, 220, "SCORE");
  c.text(436, 184, "0031870", hex(0xFFFFFF), 2);
  panel(420, 240, 600, 300, "LINES");
  c.text(436, 264, "    64", hex(0xFFFFFF), 2);
  panel(420, 320, 600, 380, "LEVEL");
  c.text(436, 344, "     7", hex(0xFFE060), 2);
  panel(20, 20, 150, 200, "STATS");
  for (int i = 0; i < 7; ++i) {
    gem(30, 44 + i * 22, i);
    c.fill_rect(60, 48 + i * 22, 60 + 10 * (2 + (i * 5) % 7), 60 + i * 22,
                kGems[static_cast<size_t>(i)], 0.8f);
  }
  c.text(440, 420, "SPACE: DROP", hex(0x9090C0), 1);
  c.text(440, 436, "ARROWS: MOVE", hex(0x9090C0), 1);
}

}  // namespace zeb4::picgen
