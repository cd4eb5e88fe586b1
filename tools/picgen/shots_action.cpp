// Screen shots 1-4: a road race, a space shooter, a platform level, a dungeon.
#include <algorithm>
#include <cmath>
#include <string>

#include "scenes.h"

namespace zeb4::picgen {
namespace {

float fl(int v) {
  return static_cast<float>(v);
}

// A translucent dark box with a light rim, behind HUD text.
void hud_box(Canvas& c, int x0, int y0, int x1, int y1, Rgb rim) {
  c.fill_rect(x0, y0, x1, y1, hex(0x000000), 0.55f);
  c.fill_rect(x0, y0, x1, y0 + 1, rim, 0.8f);
  c.fill_rect(x0, y1 - 1, x1, y1, rim, 0.8f);
  c.fill_rect(x0, y0, x0 + 1, y1, rim, 0.8f);
  c.fill_rect(x1 - 1, y0, x1, y1, rim, 0.8f);
}

void clouds(Canvas& c, int y0, int y1, float threshold, uint32_t seed) {
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float n = fbm(fl(x) * 0.008f, fl(y) * 0.025f, 5, seed);
      const float a = std::clamp((n - threshold) * 5.0f, 0.0f, 1.0f);
      if (a > 0)
        c.plot(x, y, mix(hex(0xFFFFFF), hex(0xC8D4E8), fl(y - y0) / fl(y1 - y0)), a * 0.9f);
    }
  }
}

// A car seen from behind, `w` wide, its bottom centre at (cx, bottom).
void car_from_behind(Canvas& c, float cx, float bottom, float w, Rgb body) {
  const float h = w * 0.42f;
  c.fill_polygon({{cx - w * 0.55f, bottom + 2},
                  {cx + w * 0.55f, bottom + 2},
                  {cx + w * 0.5f, bottom - h * 0.1f},
                  {cx - w * 0.5f, bottom - h * 0.1f}},
                 hex(0x000000), 0.45f);
  for (float side : {-1.0f, 1.0f}) {  // tyres
    c.fill_polygon({{cx + side * w * 0.5f, bottom},
                    {cx + side * w * 0.32f, bottom},
                    {cx + side * w * 0.32f, bottom - h * 0.42f},
                    {cx + side * w * 0.5f, bottom - h * 0.42f}},
                   hex(0x141414));
  }
  c.fill_polygon({{cx - w * 0.48f, bottom - h * 0.18f},
                  {cx + w * 0.48f, bottom - h * 0.18f},
                  {cx + w * 0.5f, bottom - h * 0.55f},
                  {cx - w * 0.5f, bottom - h * 0.55f}},
                 body * 0.8f);
  c.fill_polygon({{cx - w * 0.5f, bottom - h * 0.55f},
                  {cx + w * 0.5f, bottom - h * 0.55f},
                  {cx + w * 0.36f, bottom - h * 0.95f},
                  {cx - w * 0.36f, bottom - h * 0.95f}},
                 body);
  c.fill_polygon({{cx - w * 0.3f, bottom - h * 0.62f},
                  {cx + w * 0.3f, bottom - h * 0.62f},
                  {cx + w * 0.25f, bottom - h * 0.9f},
                  {cx - w * 0.25f, bottom - h * 0.9f}},
                 hex(0x1A2430));
  c.fill_polygon({{cx - w * 0.28f, bottom - h * 0.65f},
                  {cx - w * 0.05f, bottom - h * 0.65f},
                  {cx - w * 0.12f, bottom - h * 0.88f},
                  {cx - w * 0.23f, bottom - h * 0.88f}},
                 hex(0x5A7A9A), 0.5f);
  c.fill_rect(static_cast<int>(cx - w * 0.52f), static_cast<int>(bottom - h * 1.08f),
              static_cast<int>(cx + w * 0.52f), static_cast<int>(bottom - h * 0.98f), body * 0.6f);
  for (float side : {-1.0f, 1.0f}) {  // rear lights
    const float lx = cx + side * w * 0.38f;
    c.fill_rect(static_cast<int>(lx - w * 0.08f), static_cast<int>(bottom - h * 0.48f),
                static_cast<int>(lx + w * 0.08f), static_cast<int>(bottom - h * 0.34f),
                hex(0xFF2020));
    c.glow(lx, bottom - h * 0.41f, w * 0.18f, hex(0xFF3010), 0.5f);
  }
  c.fill_rect(static_cast<int>(cx - w * 0.12f), static_cast<int>(bottom - h * 0.46f),
              static_cast<int>(cx + w * 0.12f), static_cast<int>(bottom - h * 0.34f),
              hex(0xE8E8D0));
}

}  // namespace

// A road race on a bright afternoon: a curving road, rumble strips, a rival ahead.
void draw_shot_1(Canvas& c) {
  constexpr int kHorizon = 210;
  c.vertical_gradient(0, kHorizon, {{{0.0f, hex(0x2A68D8)}, {1.0f, hex(0xB8DCF8)}}});
  clouds(c, 10, 150, 0.55f, 4);
  ridge(c, kHorizon, 70, 0.006f, 5, kHorizon, {{{0.0f, hex(0x8AA0C8)}, {1.0f, hex(0x7088B0)}}});
  ridge(c, kHorizon, 30, 0.01f, 6, kHorizon, {{{0.0f, hex(0x4A8A3A)}, {1.0f, hex(0x2A6A2A)}}});
  auto centre = [](float p) { return 320.0f + 330.0f * (1 - p) * (1 - p) * (1 - p) - 40 * p; };
  for (int y = kHorizon; y < kHeight; ++y) {
    const float p = fl(y - kHorizon + 1) / fl(kHeight - kHorizon);
    const float z = 1.0f / p;
    const bool band = static_cast<int>(z * 3.0f) % 2 == 0;
    const float half = 12 + 300 * p, rumble = half * 0.12f, mid = centre(p);
    const float fog = std::exp(-p * 6.0f) * 0.7f;
    for (int x = 0; x < kWidth; ++x) {
      const float d = std::abs(fl(x) - mid);
      Rgb col;
      if (d < half) {
        col = band ? hex(0x6A6A72) : hex(0x727280);
        const float lane = std::abs(d - half / 3);
        if (!band && lane < half * 0.025f) col = hex(0xE8E8E8);
        if (band && d < half * 0.02f) col = hex(0xF0E060);
      } else if (d < half + rumble) {
        col = band ? hex(0xE02020) : hex(0xF0F0F0);
      } else {
        col = band ? hex(0x3A9A2A) : hex(0x48A832);
        col = col * (0.9f + 0.2f * fbm(fl(x) * 0.05f, z * 2, 2, 9));
      }
      c.at(x, y) = mix(col, hex(0xB8DCF8), fog);
    }
  }
  // roadside posts and trees, smaller with distance
  for (int i = 0; i < 9; ++i) {
    const float p = 0.08f + 0.11f * fl(i);
    const float y = kHorizon + p * (kHeight - kHorizon);
    const float half = 12 + 300 * p, mid = centre(p);
    const float side = i % 2 ? -1.0f : 1.0f;
    const float x = mid + side * (half * 1.5f + 20 * p);
    const float s = 90 * p;
    c.fill_rect(static_cast<int>(x - s * 0.06f), static_cast<int>(y - s),
                static_cast<int>(x + s * 0.06f), static_cast<int>(y), hex(0x5A3A1A));
    c.fill_circle(x, y - s, s * 0.45f, hex(0x1E6A1E));
    c.fill_circle(x - s * 0.12f, y - s * 1.1f, s * 0.25f, hex(0x3A9A3A));
  }
  car_from_behind(c, centre(0.3f) + 30, kHorizon + 0.3f * (kHeight - kHorizon), 90, hex(0x2050D0));
  car_from_behind(c, 330, 455, 250, hex(0xD02020));
  hud_box(c, 10, 10, 150, 58, hex(0xFFE040));
  c.text(20, 18, "LAP  2/3", hex(0xFFFFFF), 2);
  c.text(20, 38, "POS  3RD", hex(0xFFE040), 2);
  hud_box(c, 440, 10, 630, 58, hex(0xFFE040));
  c.text(450, 18, "TIME 01:23.45", hex(0xFFFFFF), 1);
  c.text(450, 34, "BEST 01:21.90", hex(0x80FF80), 1);
  hud_box(c, 470, 392, 630, 470, hex(0xFFE040));
  c.text(482, 402, "187", hex(0xFFFFFF), 4);
  c.text(586, 426, "KM/H", hex(0xFFE040), 1);
  for (int i = 0; i < 14; ++i) {  // the rev bar
    const Rgb bar = i < 9 ? hex(0x40E040) : i < 12 ? hex(0xF0E040) : hex(0xF04020);
    c.fill_rect(482 + i * 10, 446, 490 + i * 10, 462, bar, i < 11 ? 1.0f : 0.25f);
  }
}

// A side-scrolling space shooter: the player's ship, a wave of saucers, lasers.
void draw_shot_2(Canvas& c) {
  c.vertical_gradient(0, kHeight, {{{0.0f, hex(0x03030C)}, {1.0f, hex(0x0C0620)}}});
  for (int y = 30; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float n = fbm(fl(x) * 0.005f, fl(y) * 0.009f, 6, 21);
      c.plot(x, y, mix(hex(0x5A1060), hex(0x1060A0), fbm(fl(x) * 0.01f, fl(y) * 0.01f, 3, 4)),
             std::max(0.0f, n - 0.48f) * 2.4f);
    }
  }
  for (int i = 0; i < 220; ++i) {  // stars, streaked by speed
    const uint32_t h = hash32(5000u + static_cast<uint32_t>(i));
    const float x = fl(static_cast<int>(h % 640)), y = fl(30 + static_cast<int>((h >> 10) % 450));
    const float len = fl(static_cast<int>((h >> 20) % 3)) * 6;
    c.line(x, y, x + len, y, hex(0xFFFFFF), 0.3f + fl(static_cast<int>((h >> 24) % 8)) / 10);
  }
  // a planet's limb at the bottom right
  for (int y = 300; y < kHeight; ++y) {
    for (int x = 300; x < kWidth; ++x) {
      const float d = std::hypot(fl(x) - 700, fl(y) - 760) / 480;
      if (d > 1) continue;
      const float n = fbm(fl(x) * 0.02f, fl(y) * 0.02f, 5, 33);
      Rgb col = mix(hex(0x1A4A2A), hex(0x6AA04A), n) * (0.25f + 0.75f * (1 - d) * 2.5f);
      col = mix(col, hex(0x60C0FF), std::pow(d, 8.0f));
      c.plot(x, y, col, std::min(1.0f, (1 - d) * 400));
    }
  }
  // the player's ship
  const float sx = 120, sy = 240;
  c.glow(sx - 46, sy, 40, hex(0x40A0FF), 0.9f);
  c.fill_polygon({{sx - 40, sy - 8}, {sx - 60, sy}, {sx - 40, sy + 8}}, hex(0xA0E0FF));
  c.fill_polygon({{sx - 40, sy - 30}, {sx + 10, sy - 6}, {sx - 10, sy - 6}}, hex(0x6A7890));
  c.fill_polygon({{sx - 40, sy + 30}, {sx + 10, sy + 6}, {sx - 10, sy + 6}}, hex(0x4A5870));
  c.fill_polygon(
      {{sx - 44, sy - 12}, {sx + 50, sy - 3}, {sx + 56, sy}, {sx + 50, sy + 3}, {sx - 44, sy + 12}},
      hex(0xC8D0E0));
  c.fill_polygon({{sx - 44, sy}, {sx + 56, sy}, {sx + 50, sy + 3}, {sx - 44, sy + 12}},
                 hex(0x7A8498));
  c.fill_polygon({{sx - 5, sy - 8}, {sx + 25, sy - 3}, {sx + 5, sy - 1}}, hex(0x30C0FF));
  c.fill_rect(static_cast<int>(sx - 30), static_cast<int>(sy - 22), static_cast<int>(sx - 20),
              static_cast<int>(sy - 18), hex(0xF04040));
  // lasers
  for (int i = 0; i < 4; ++i) {
    const float lx = 200 + fl(i) * 95, ly = sy + (i % 2 ? 4.0f : -4.0f);
    c.glow(lx + 15, ly, 22, hex(0xFF40C0), 0.6f);
    c.fill_rect(static_cast<int>(lx), static_cast<int>(ly - 1), static_cast<int>(lx + 30),
                static_cast<int>(ly + 2), hex(0xFFD0F0));
  }
  // a wave of saucers on a sine path
  for (int i = 0; i < 6; ++i) {
    const float ex = 400 + fl(i) * 38, ey = 150 + 70 * std::sin(fl(i) * 0.9f);
    c.glow(ex, ey, 26, hex(0xFF8020), 0.3f);
    c.fill_polygon({{ex - 18, ey},
                    {ex - 8, ey - 6},
                    {ex + 8, ey - 6},
                    {ex + 18, ey},
                    {ex + 8, ey + 6},
                    {ex - 8, ey + 6}},
                   hex(0xB04A20));
    c.fill_polygon({{ex - 18, ey}, {ex + 18, ey}, {ex + 8, ey + 6}, {ex - 8, ey + 6}},
                   hex(0x702A10));
    c.fill_circle(ex, ey - 6, 6, hex(0x60FFB0));
    c.fill_circle(ex - 2, ey - 8, 2, hex(0xFFFFFF), 0.8f);
    c.fill_circle(ex + 30, ey + 2, 3, hex(0xFFB040));  // enemy shot
  }
  // an explosion where a laser met a saucer
  c.glow(560, 300, 60, hex(0xFFA030), 1.2f);
  c.glow(560, 300, 25, hex(0xFFFFC0), 1.5f);
  for (int i = 0; i < 30; ++i) {
    const uint32_t h = hash32(700u + static_cast<uint32_t>(i));
    const float a = fl(static_cast<int>(h % 628)) / 100,
                r = 20 + fl(static_cast<int>((h >> 10) % 40));
    c.fill_circle(560 + std::cos(a) * r, 300 + std::sin(a) * r, 2, hex(0xFFE080), 0.9f);
  }
  // the HUD bar
  c.fill_rect(0, 0, kWidth, 28, hex(0x000000), 0.75f);
  c.fill_rect(0, 28, kWidth, 30, hex(0x3080FF));
  c.text(10, 6, "1UP 0042150", hex(0xFFFFFF), 2);
  c.text(250, 6, "HI 0100000", hex(0xFFD040), 2);
  for (int i = 0; i < 3; ++i) {
    const float lx = 480 + fl(i) * 22;
    c.fill_polygon({{lx, 8}, {lx + 16, 14}, {lx, 20}}, hex(0xC8D0E0));
  }
  c.text(552, 4, "SHIELD", hex(0x80C0FF), 1);
  for (int i = 0; i < 10; ++i)
    c.fill_rect(552 + i * 8, 16, 558 + i * 8, 24, mix(hex(0xFF4020), hex(0x40FF60), fl(i) / 9),
                i < 7 ? 1.0f : 0.2f);
}

// A platform level: grassy ground, floating ledges, coins, the hero and a foe.
void draw_shot_3(Canvas& c) {
  constexpr int kTile = 32;
  c.vertical_gradient(0, kHeight,
                      {{{0.0f, hex(0x3A8AE8)}, {0.7f, hex(0xA8D8FF)}, {1.0f, hex(0xE0F0FF)}}});
  clouds(c, 20, 200, 0.52f, 12);
  ridge(c, 330, 110, 0.005f, 14, kHeight, {{{0.0f, hex(0x8AC8A0)}, {1.0f, hex(0x6AA880)}}});
  ridge(c, 380, 80, 0.009f, 15, kHeight, {{{0.0f, hex(0x4A9A4A)}, {1.0f, hex(0x2A7A3A)}}});
  // the level map: '#' ground, '=' ledge, 'B' bonus box, 'o' coin, '|' pipe
  static const char* const kMap[15] = {
      "                    ", "                    ", "                    ",
      "                    ", "        o o o       ", "       =====    B   ",
      "                    ", "  B B       o o     ", "           =====  ||",
      "     o              ", "    ===          |||", "                 |||",
      "###### ######### ###", "###### ######### ###", "###### ######### ###"};
  for (int row = 0; row < 15; ++row) {
    for (int col = 0; col < 20; ++col) {
      const char t = kMap[row][col];
      const int x = col * kTile, y = row * kTile;
      if (t == '#' || t == '=') {
        const bool top = row == 0 || (kMap[row - 1][col] != '#' && kMap[row - 1][col] != '=');
        for (int py = 0; py < kTile; ++py) {
          for (int px = 0; px < kTile; ++px) {
            const float n = fbm(fl(x + px) * 0.15f, fl(y + py) * 0.15f, 3, 3);
            Rgb ground = t == '=' ? mix(hex(0xA0642A), hex(0x6A3A18), n)
                                  : mix(hex(0x8A5A2A), hex(0x5A3416), n);
            if (t == '=' && (py % 16 == 15 || (px + (py / 16) * 16) % 32 == 31))
              ground = hex(0x3A2010);
            if (top && py < 8 + static_cast<int>(3 * std::sin(fl(x + px) * 0.4f))) {
              ground = mix(hex(0x58D040), hex(0x2A9A2A), fl(py) / 10);
            }
            c.at(x + px, y + py) = ground;
          }
        }
      } else if (t == 'B') {
        c.bevel_box(x + 1, y + 1, x + kTile - 1, y + kTile - 1, hex(0x6A4A9A), 3);
        c.fill_polygon({{fl(x) + 16, fl(y) + 6},
                        {fl(x) + 25, fl(y) + 14},
                        {fl(x) + 16, fl(y) + 26},
                        {fl(x) + 7, fl(y) + 14}},
                       hex(0x60F0E0));
        c.fill_polygon(
            {{fl(x) + 16, fl(y) + 6}, {fl(x) + 25, fl(y) + 14}, {fl(x) + 16, fl(y) + 14}},
            hex(0xC0FFF8));
      } else if (t == 'o') {
        c.fill_circle(fl(x) + 16, fl(y) + 16, 10, hex(0xB07A10));
        c.fill_circle(fl(x) + 15, fl(y) + 15, 8, hex(0xFFD030));
        c.fill_rect(x + 14, y + 10, x + 17, y + 21, hex(0xC08A10));
        c.fill_circle(fl(x) + 12, fl(y) + 11, 2, hex(0xFFFFFF), 0.8f);
      } else if (t == '|') {
        const bool top = kMap[row - 1][col] != '|';
        const bool left = col == 0 || kMap[row][col - 1] != '|';
        for (int px = 0; px < kTile; ++px) {
          const float shade =
              left ? 0.5f + 0.5f * std::sin(fl(px) / kTile * 3.0f) : 0.8f - fl(px) / kTile * 0.4f;
          c.fill_rect(
              x + px, y, x + px + 1, y + kTile,
              mix(hex(0x8A80A8), hex(0x6A6088), fbm(fl(x + px) * 0.2f, fl(y) * 0.05f, 2, 8)) *
                  (0.5f + shade * 0.7f));
        }
        if (top)
          c.bevel_box(x - (left ? 4 : 0), y, x + kTile + (left ? 0 : 4), y + 12, hex(0xA8A0C8), 2);
      }
    }
  }
  // the hero: a small figure drawn from a pixel map
  static const char* const kHero[16] = {
      "....tttt....", "...tttttt...", "..ttwwwwtt..", "..twkwwkwt..",
      "..ttwwwwtt..", "...tttttt...", "....oooo....", "..oooooooo..",
      ".ooyoooooyo.", ".oo.oooo.oo.", ".tt.oooo.tt.", "....oooo....",
      "....t..t....", "...oo..oo...", "...oo..oo...", "..ttt..ttt.."};
  for (int py = 0; py < 16; ++py) {
    for (int px = 0; kHero[py][px]; ++px) {
      Rgb col;
      switch (kHero[py][px]) {
        case 't':
          col = hex(0x18A8A0);
          break;
        case 'w':
          col = hex(0xE8F8FF);
          break;
        case 'k':
          col = hex(0x101830);
          break;
        case 'o':
          col = hex(0xF07A18);
          break;
        case 'y':
          col = hex(0xFFE040);
          break;
        default:
          continue;
      }
      c.fill_rect(150 + px * 3, 336 + py * 3, 153 + px * 3, 339 + py * 3, col);
    }
  }
  // a foe: a round walker
  c.fill_circle(420, 372, 14, hex(0x8A3AB0));
  c.fill_circle(416, 366, 6, hex(0xFFFFFF));
  c.fill_circle(426, 366, 6, hex(0xFFFFFF));
  c.fill_circle(417, 367, 3, hex(0x101010));
  c.fill_circle(427, 367, 3, hex(0x101010));
  c.fill_rect(408, 382, 418, 386, hex(0x3A1A50));
  c.fill_rect(424, 382, 434, 386, hex(0x3A1A50));
  c.text(12, 10, "SCORE", hex(0xFFFFFF), 2);
  c.text(12, 30, "004200", hex(0xFFFFFF), 2);
  c.fill_circle(220, 26, 8, hex(0xFFD030));
  c.text(236, 20, "x17", hex(0xFFFFFF), 2);
  c.text(340, 10, "STAGE", hex(0xFFFFFF), 2);
  c.text(340, 30, " 2-1", hex(0xFFFFFF), 2);
  c.text(520, 10, "TIME", hex(0xFFFFFF), 2);
  c.text(520, 30, " 312", hex(0xFFFFFF), 2);
}

// A dungeon corridor in the first person, lit by a torch, with the party's panel.
void draw_shot_4(Canvas& c) {
  constexpr int kView = 360;
  constexpr float kFocal = 300, kEnd = 7.0f;
  const Rgb torch = hex(0xFFB060);
  const float torch_x = -0.95f, torch_y = -0.1f, torch_z = 3.0f;
  for (int y = 0; y < kView; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float u = (fl(x) - 320) / kFocal, v = (fl(y) - 180) / kFocal;
      float t = kEnd;
      int surface = 0;  // 0 far wall, 1 side wall, 2 floor, 3 ceiling
      if (std::abs(u) > 1e-4f && 1 / std::abs(u) < t) t = 1 / std::abs(u), surface = 1;
      if (std::abs(v) > 1e-4f && 1 / std::abs(v) < t) t = 1 / std::abs(v), surface = v > 0 ? 2 : 3;
      const float hx = u * t, hy = v * t, hz = t;
      Rgb base;
      if (surface == 1 || surface == 0) {
        const float a = surface == 1 ? hz : hx;
        const float row = std::floor((hy + 1) * 4);
        const float brick =
            std::fmod(a * 2 + static_cast<float>(static_cast<int>(row) % 2) * 0.5f + 100, 1.0f);
        const float mortar =
            std::min(std::fmod((hy + 1) * 4, 1.0f), std::min(brick, 1 - brick) * 2);
        const float n = fbm(a * 6, hy * 6, 4, 71);
        base = mortar < 0.08f ? hex(0x2A2420) : mix(hex(0x6A6054), hex(0x8A7A66), n);
        base = base *
               (0.85f +
                0.3f * (fl(static_cast<int>(hash32(static_cast<uint32_t>(
                                                row * 31 + std::floor(a * 2 + row * 0.5f) * 7)) %
                                            100)) /
                        100.0f));
        if (surface == 0 && std::abs(hx) < 0.45f && hy > -0.6f) {  // a door in the far wall
          const float plank = std::fmod((hx + 0.45f) * 6, 1.0f);
          base = mix(hex(0x4A2A12), hex(0x6A4020), fbm(hx * 20, hy * 2, 3, 5)) *
                 (plank < 0.08f ? 0.5f : 1.0f);
          if (std::abs(hy - 0.1f) < 0.04f) base = hex(0x3A3A40);
        }
      } else {
        const float tile = std::fmod(std::abs(hx * 1.5f) + 10, 1.0f),
                    tz = std::fmod(hz * 1.5f, 1.0f);
        const float n = fbm(hx * 4, hz * 4, 4, surface == 2 ? 81 : 91);
        base = surface == 2 ? mix(hex(0x4A4440), hex(0x6A625A), n)
                            : mix(hex(0x2A2624), hex(0x3E3832), n);
        if (tile < 0.05f || tz < 0.05f) base = base * 0.4f;
      }
      // light: the torch plus a faint cold fill that fades with depth
      const float dx = hx - torch_x, dy = hy - torch_y, dz = hz - torch_z;
      const float d2 = dx * dx + dy * dy + dz * dz;
      const float warm = 1.6f / (1 + d2 * 1.2f);
      const float fill = 0.6f * std::exp(-hz * 0.25f);
      Rgb lit{base.r * (warm * torch.r + fill * 0.5f), base.g * (warm * torch.g + fill * 0.55f),
              base.b * (warm * torch.b + fill * 0.7f)};
      const float door_light =
          0.5f / (1 + (hx * hx + (hy - 1) * (hy - 1) + (hz - kEnd) * (hz - kEnd)) * 2);
      lit = lit +
            Rgb{base.r * door_light * 0.5f, base.g * door_light * 0.8f, base.b * door_light * 1.2f};
      c.at(x, y) = mix(lit, hex(0x050408), std::min(1.0f, hz / kEnd * 0.55f));
    }
  }
  // the torch on the left wall
  const float tx = 320 + torch_x / torch_z * kFocal, ty = 180 + torch_y / torch_z * kFocal;
  c.fill_polygon({{tx - 4, ty + 8}, {tx + 4, ty + 8}, {tx + 2, ty + 40}, {tx - 2, ty + 40}},
                 hex(0x3A2410));
  c.glow(tx, ty, 90, hex(0xFF8020), 0.5f);
  c.fill_polygon(
      {{tx, ty - 26}, {tx + 9, ty - 4}, {tx + 5, ty + 8}, {tx - 5, ty + 8}, {tx - 9, ty - 4}},
      hex(0xFF8A20));
  c.fill_polygon({{tx, ty - 14}, {tx + 5, ty}, {tx, ty + 6}, {tx - 5, ty}}, hex(0xFFF0A0));
  // the party's panel
  for (int y = kView; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float n = fbm(fl(x) * 0.08f, fl(y) * 0.08f, 4, 99);
      c.at(x, y) = mix(hex(0x3A3430), hex(0x5A524A), n);
    }
  }
  c.fill_rect(0, kView, kWidth, kView + 3, hex(0x9A8A70));
  static const char* const kNames[4] = {"ARDA", "BRON", "CELE", "DUNN"};
  static const int kHealth[4] = {90, 62, 100, 35};
  static const int kMagic[4] = {20, 80, 55, 0};
  for (int i = 0; i < 4; ++i) {
    const int x0 = 10 + i * 122;
    c.bevel_box(x0, kView + 12, x0 + 112, kHeight - 40, hex(0x4A4440), 2);
    c.text(x0 + 8, kView + 20, kNames[i], hex(0xF0E0B0), 1);
    c.fill_rect(x0 + 8, kView + 36, x0 + 104, kView + 44, hex(0x200808));
    c.fill_rect(x0 + 8, kView + 36, x0 + 8 + kHealth[i] * 96 / 100, kView + 44, hex(0xD03020));
    c.fill_rect(x0 + 8, kView + 50, x0 + 104, kView + 58, hex(0x080820));
    c.fill_rect(x0 + 8, kView + 50, x0 + 8 + kMagic[i] * 96 / 100, kView + 58, hex(0x3050E0));
    c.text(x0 + 8, kView + 64, "HP " + std::to_string(kHealth[i]), hex(0xC0B090), 1);
  }
  c.bevel_box(500, kView + 12, 630, kHeight - 40, hex(0x4A4440), 2);
  c.text(548, kView + 24, "N", hex(0xFFE060), 3);
  c.fill_polygon({{565, 410}, {572, 440}, {565, 434}, {558, 440}}, hex(0xFFE060));
  c.text(12, kHeight - 30, "YOU HEAR WATER DRIPPING BEHIND THE DOOR...", hex(0xE0D0A0), 1);
}

}  // namespace zeb4::picgen
