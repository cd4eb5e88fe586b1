// Screen shots 1-4: a desert road race, a vertical shooter, a pogo platformer,
// a castle corridor.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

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

// A desert stage of the coast-to-coast race: a highway through the heat haze,
// mesas on the horizon, cacti by the road, a rival ahead, the stage board.
void draw_shot_1(Canvas& c) {
  constexpr int kHorizon = 210;
  c.vertical_gradient(0, kHorizon, {{{0.0f, hex(0x3A7AD8)}, {1.0f, hex(0xE8E0C8)}}});
  clouds(c, 10, 90, 0.62f, 4);
  // far hills in the red rock of the desert
  ridge(c, kHorizon, 60, 0.004f, 15, kHorizon, {{{0.0f, hex(0xC88A68)}, {1.0f, hex(0xB07A60)}}});
  ridge(c, kHorizon, 22, 0.012f, 16, kHorizon, {{{0.0f, hex(0xA0603A)}, {1.0f, hex(0x8A4E30)}}});
  auto centre = [](float p) { return 320.0f + 330.0f * (1 - p) * (1 - p) * (1 - p) - 40 * p; };
  for (int y = kHorizon; y < kHeight; ++y) {
    const float p = fl(y - kHorizon + 1) / fl(kHeight - kHorizon);
    const float z = 1.0f / p;
    const bool band = static_cast<int>(z * 3.0f) % 2 == 0;
    const float half = 12 + 300 * p, shoulder = half * 0.1f, mid = centre(p);
    const float haze = std::exp(-p * 7.0f) * 0.8f;
    for (int x = 0; x < kWidth; ++x) {
      const float d = std::abs(fl(x) - mid);
      Rgb col;
      if (d < half) {
        col = band ? hex(0x5A5A60) : hex(0x64646A);
        if (d > half * 0.95f) col = hex(0xE8E8E0);          // edge line
        if (band && d < half * 0.02f) col = hex(0xF0C040);  // centre dashes
      } else if (d < half + shoulder) {
        col = hex(0xB89868);  // gravel shoulder
      } else {
        col = band ? hex(0xE0BC80) : hex(0xD8B274);  // sand
        col = col * (0.9f + 0.2f * fbm(fl(x) * 0.04f, z * 2, 2, 9));
      }
      // heat shimmer: the far road wavers and melts into the haze
      const float shimmer = haze * (0.6f + 0.4f * std::sin(fl(x) * 0.15f + fl(y) * 1.7f));
      c.at(x, y) = mix(col, hex(0xEDE6D2), shimmer);
    }
  }
  // cacti and mile posts, smaller with distance
  for (int i = 0; i < 9; ++i) {
    const float p = 0.08f + 0.11f * fl(i);
    const float y = kHorizon + p * (kHeight - kHorizon);
    const float half = 12 + 300 * p, mid = centre(p);
    const float side = i % 2 ? -1.0f : 1.0f;
    const float x = mid + side * (half * 1.5f + 20 * p);
    const float s = 80 * p;
    const Rgb cactus = hex(0x3A7A3A), dark = hex(0x285A28);
    c.fill_rect(static_cast<int>(x - s * 0.08f), static_cast<int>(y - s),
                static_cast<int>(x + s * 0.08f), static_cast<int>(y), cactus);
    c.fill_rect(static_cast<int>(x - s * 0.34f), static_cast<int>(y - s * 0.55f),
                static_cast<int>(x - s * 0.08f), static_cast<int>(y - s * 0.47f), cactus);
    c.fill_rect(static_cast<int>(x - s * 0.34f), static_cast<int>(y - s * 0.8f),
                static_cast<int>(x - s * 0.26f), static_cast<int>(y - s * 0.47f), cactus);
    c.fill_rect(static_cast<int>(x + s * 0.08f), static_cast<int>(y - s * 0.7f),
                static_cast<int>(x + s * 0.3f), static_cast<int>(y - s * 0.62f), cactus);
    c.fill_rect(static_cast<int>(x + s * 0.22f), static_cast<int>(y - s * 0.92f),
                static_cast<int>(x + s * 0.3f), static_cast<int>(y - s * 0.62f), cactus);
    c.fill_rect(static_cast<int>(x + s * 0.02f), static_cast<int>(y - s),
                static_cast<int>(x + s * 0.08f), static_cast<int>(y), dark);
    c.fill_polygon({{x - s * 0.5f, y + 2},
                    {x + s * 0.5f, y + 2},
                    {x + s * 0.3f, y - 1},
                    {x - s * 0.3f, y - 1}},
                   hex(0x000000), 0.25f);
  }
  // the road sign to the next stage town
  c.fill_rect(92, 196, 95, 236, hex(0x5A5A5A));
  c.fill_rect(124, 196, 127, 236, hex(0x5A5A5A));
  c.bevel_box(70, 176, 150, 204, hex(0x1E7A3A), 2);
  c.text(76, 182, "CALLOWAY", hex(0xFFFFFF));
  c.text(88, 192, "212 KM", hex(0xFFFFFF));
  car_from_behind(c, centre(0.3f) + 30, kHorizon + 0.3f * (kHeight - kHorizon), 90, hex(0x2050D0));
  car_from_behind(c, 330, 455, 250, hex(0xD02020));
  hud_box(c, 10, 10, 206, 58, hex(0xFFE040));
  c.text(20, 18, "STAGE  7/40", hex(0xFFFFFF), 2);
  c.text(20, 38, "POS   3/16", hex(0xFFE040), 2);
  hud_box(c, 416, 10, 630, 58, hex(0xFFE040));
  c.text(426, 18, "STAGE TIME 01:23.45", hex(0xFFFFFF), 1);
  c.text(426, 30, "MAXINE AHEAD +00:02.1", hex(0xFF9060), 1);
  c.text(426, 42, "THE SALT DESERT", hex(0x80FF80), 1);
  hud_box(c, 470, 392, 630, 470, hex(0xFFE040));
  c.text(482, 402, "187", hex(0xFFFFFF), 4);
  c.text(586, 426, "KM/H", hex(0xFFE040), 1);
  for (int i = 0; i < 14; ++i) {  // the rev bar
    const Rgb bar = i < 9 ? hex(0x40E040) : i < 12 ? hex(0xF0E040) : hex(0xF04020);
    c.fill_rect(482 + i * 10, 446, 490 + i * 10, 462, bar, i < 11 ? 1.0f : 0.25f);
  }
}

// The vertical shooter: the screen scrolls upwards over a burning moon, the
// tiny silver fighter at the bottom fires a spread up into a wave of aliens
// coming down, and their pink and orange bullets fill the air in rings and fans.
void draw_shot_2(Canvas& c) {
  c.vertical_gradient(0, kHeight, {{{0.0f, hex(0x0C0620)}, {1.0f, hex(0x03030C)}}});
  for (int y = 30; y < kHeight; ++y) {  // a crystal nebula drifting down
    for (int x = 0; x < kWidth; ++x) {
      const float n = fbm(fl(x) * 0.009f, fl(y) * 0.005f, 6, 21);
      c.plot(x, y, mix(hex(0x5A1060), hex(0x1060A0), fbm(fl(x) * 0.01f, fl(y) * 0.01f, 3, 4)),
             std::max(0.0f, n - 0.5f) * 2.2f);
    }
  }
  for (int i = 0; i < 220; ++i) {  // stars, streaked downwards by the climb
    const uint32_t h = hash32(5000u + static_cast<uint32_t>(i));
    const float x = fl(static_cast<int>(h % 640)), y = fl(30 + static_cast<int>((h >> 10) % 450));
    const float len = fl(static_cast<int>((h >> 20) % 3)) * 6;
    c.line(x, y, x, y + len, hex(0xFFFFFF), 0.3f + fl(static_cast<int>((h >> 24) % 8)) / 10);
  }
  // a burning moon scrolling past on the left, lava cracks across it
  for (int y = 180; y < kHeight; ++y) {
    for (int x = 0; x < 300; ++x) {
      const float d = std::hypot(fl(x) + 60, fl(y) - 420) / 260;
      if (d > 1) continue;
      const float n = fbm(fl(x) * 0.02f, fl(y) * 0.02f, 5, 33);
      Rgb col = mix(hex(0x2A1410), hex(0x5A3020), n) * (0.3f + 0.7f * (1 - d) * 2.0f);
      const float crack = std::abs(fbm(fl(x) * 0.012f, fl(y) * 0.012f, 4, 34) - 0.5f);
      if (crack < 0.03f) col = mix(col, hex(0xFF7A20), 1 - crack / 0.03f);
      col = mix(col, hex(0xFF5020), std::pow(d, 10.0f));
      c.plot(x, y, col, std::min(1.0f, (1 - d) * 400));
    }
  }
  // the Morningstar, nose up, its hit box a glowing dot at the centre
  const float sx = 320, sy = 420;
  c.glow(sx, sy + 26, 26, hex(0x40A0FF), 1.0f);
  c.fill_polygon({{sx - 5, sy + 18}, {sx, sy + 34}, {sx + 5, sy + 18}}, hex(0xA0E0FF));
  c.fill_polygon({{sx - 26, sy + 16}, {sx - 4, sy - 10}, {sx - 4, sy + 8}}, hex(0x8A98B0));
  c.fill_polygon({{sx + 26, sy + 16}, {sx + 4, sy - 10}, {sx + 4, sy + 8}}, hex(0x6A7890));
  c.fill_polygon(
      {{sx - 7, sy + 20}, {sx - 3, sy - 28}, {sx, sy - 32}, {sx + 3, sy - 28}, {sx + 7, sy + 20}},
      hex(0xD8E0F0));
  c.fill_polygon({{sx, sy - 32}, {sx + 3, sy - 28}, {sx + 7, sy + 20}, {sx, sy + 20}},
                 hex(0x9AA4B8));
  c.fill_polygon({{sx - 3, sy - 16}, {sx, sy - 22}, {sx + 3, sy - 16}, {sx, sy - 8}},
                 hex(0x30C0FF));
  c.glow(sx, sy, 8, hex(0xFFFFFF), 1.5f);
  c.fill_circle(sx, sy, 2, hex(0xFFFFFF));
  // its spread gun: three streams of shots going up
  for (int i = 0; i < 7; ++i) {
    for (const float lean : {-0.25f, 0.0f, 0.25f}) {
      const float ly = sy - 50 - fl(i) * 46, lx = sx + lean * (sy - 40 - ly);
      c.glow(lx, ly, 12, hex(0x60D0FF), 0.5f);
      c.fill_rect(static_cast<int>(lx - 1), static_cast<int>(ly - 8), static_cast<int>(lx + 2),
                  static_cast<int>(ly + 8), hex(0xE0F8FF));
    }
  }
  // a wave of aliens coming down on a curve
  for (int i = 0; i < 7; ++i) {
    const float ex = 140 + fl(i) * 60, ey = 90 + 40 * std::sin(fl(i) * 0.8f);
    c.glow(ex, ey, 24, hex(0x40FF90), 0.3f);
    c.fill_polygon({{ex - 16, ey - 8}, {ex, ey + 14}, {ex + 16, ey - 8}, {ex, ey - 2}},
                   hex(0x3A9A5A));
    c.fill_polygon({{ex - 16, ey - 8}, {ex - 22, ey + 4}, {ex - 8, ey + 2}}, hex(0x2A6A3A));
    c.fill_polygon({{ex + 16, ey - 8}, {ex + 22, ey + 4}, {ex + 8, ey + 2}}, hex(0x2A6A3A));
    c.fill_circle(ex, ey + 2, 5, hex(0xFF4080));
    c.fill_circle(ex - 1, ey + 1, 2, hex(0xFFFFFF), 0.8f);
  }
  // their bullets: a ring from the leader, fans from the others, pink and orange
  const auto bullet = [&](float x, float y, bool pink) {
    c.glow(x, y, 9, pink ? hex(0xFF40C0) : hex(0xFF9020), 0.7f);
    c.fill_circle(x, y, 3.5f, pink ? hex(0xFFB0E8) : hex(0xFFD090));
    c.fill_circle(x, y, 1.5f, hex(0xFFFFFF));
  };
  for (int k = 0; k < 24; ++k) {
    const float a = fl(k) * 6.2832f / 24;
    for (const float r : {70.0f, 120.0f})
      bullet(330 + std::cos(a) * r, 200 + std::sin(a) * r * 0.9f, r < 100);
  }
  for (int fan = 0; fan < 3; ++fan) {
    const float fx = 140 + fl(fan) * 180, fy = 110;
    for (int k = -3; k <= 3; ++k) {
      for (int step = 1; step <= 4; ++step) {
        const float a = 1.5708f + fl(k) * 0.16f;
        bullet(fx + std::cos(a) * fl(step) * 48, fy + std::sin(a) * fl(step) * 48 + 40,
               (fan + step) % 2 == 0);
      }
    }
  }
  // a power pod drifting down
  c.glow(520, 300, 22, hex(0xFFE040), 1.0f);
  c.fill_circle(520, 300, 9, hex(0xFFE880));
  c.text(516, 296, "P", hex(0x804000), 1, false);
  // the HUD bar
  c.fill_rect(0, 0, kWidth, 28, hex(0x000000), 0.75f);
  c.fill_rect(0, 28, kWidth, 30, hex(0x3080FF));
  c.text(10, 6, "1UP 0042150", hex(0xFFFFFF), 2);
  c.text(250, 6, "HI 0100000", hex(0xFFD040), 2);
  for (int i = 0; i < 3; ++i) {  // ships left
    const float lx = 484 + fl(i) * 18;
    c.fill_polygon({{lx, 22}, {lx + 6, 6}, {lx + 12, 22}}, hex(0xC8D0E0));
  }
  c.text(552, 4, "POWER", hex(0x80C0FF), 1);
  for (int i = 0; i < 5; ++i)
    c.fill_rect(552 + i * 16, 16, 564 + i * 16, 24, hex(0xFFD040), i < 3 ? 1.0f : 0.2f);
}

namespace {

// Bold cartoon shapes with thick black outlines: the outline is the shape
// drawn larger (or shifted all round) in black first.
constexpr float kOutline = 3;
const Rgb kInk = {0.04f, 0.03f, 0.05f};

void inked_circle(Canvas& c, float x, float y, float r, Rgb col) {
  c.fill_circle(x, y, r + kOutline, kInk);
  c.fill_circle(x, y, r, col);
}
void inked_ellipse(Canvas& c, float x, float y, float rx, float ry, Rgb col) {
  for (const float grow : {kOutline, 0.0f}) {
    std::vector<Point> pts;
    for (int i = 0; i < 32; ++i) {
      const float a = fl(i) * 6.2832f / 32;
      pts.push_back({x + std::cos(a) * (rx + grow), y + std::sin(a) * (ry + grow)});
    }
    c.fill_polygon(pts, grow > 0 ? kInk : col);
  }
}
void inked_polygon(Canvas& c, const std::vector<Point>& pts, Rgb col) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      std::vector<Point> moved = pts;
      for (auto& p : moved) p.x += fl(dx) * kOutline, p.y += fl(dy) * kOutline;
      c.fill_polygon(moved, kInk);
    }
  }
  c.fill_polygon(pts, col);
}
void inked_rect(Canvas& c, int x0, int y0, int x1, int y1, Rgb col) {
  const int o = static_cast<int>(kOutline);
  c.fill_rect(x0 - o, y0 - o, x1 + o, y1 + o, kInk);
  c.fill_rect(x0, y0, x1, y1, col);
}

}  // namespace

// Pogo Pete in the sweet factory: Pete on his pogo stick at the top of a big
// bounce off a springy mushroom, a row of crumbling biscuits, three angry
// wasps; bold cartoons with thick black outlines.
void draw_shot_3(Canvas& c) {
  c.vertical_gradient(0, kHeight,
                      {{{0.0f, hex(0x50A8FF)}, {0.7f, hex(0xB8E4FF)}, {1.0f, hex(0xF0F8FF)}}});
  // cartoon clouds: white puffs with one ink line round them all
  constexpr float kClouds[][3] = {{90, 90, 1}, {470, 60, 1.2f}, {600, 170, 0.8f}};
  for (const bool ink : {true, false}) {
    for (const auto& cl : kClouds) {
      for (int k = 0; k < 5; ++k) {
        const float r = (18 + fl(k % 3) * 8) * cl[2];
        const float x = cl[0] + (fl(k) - 2) * 22 * cl[2], y = cl[1] - fl(k % 2) * 10 * cl[2];
        c.fill_circle(x, y, ink ? r + kOutline : r, ink ? kInk : hex(0xFFFFFF));
      }
    }
  }
  // the factory wall far behind: striped candy chimneys
  for (int i = 0; i < 5; ++i) {
    const int x = 40 + i * 130;
    inked_rect(c, x, 250 - (i % 2) * 40, x + 46, 400, hex(0xF8C8D8));
    for (int y = 262 - (i % 2) * 40; y < 400; y += 24)
      c.fill_rect(x, y, x + 46, y + 10, hex(0xF06090));
  }
  // the ground: chocolate with a thick icing top
  inked_rect(c, -10, 400, 660, 490, hex(0x6A3A1E));
  for (int x = -10; x < 660; x += 40) inked_circle(c, fl(x) + 20, 402, 14, hex(0xFFF0F4));
  c.fill_rect(-10, 398, 660, 410, hex(0xFFF0F4));
  // the springy mushroom Pete just bounced off
  inked_rect(c, 126, 330, 150, 400, hex(0xF8E8C8));
  inked_polygon(c, {{80, 334}, {196, 334}, {186, 300}, {138, 282}, {90, 300}}, hex(0xE02828));
  for (const auto& [x, y, r] : {std::tuple{110.0f, 314.0f, 8.0f}, std::tuple{140.0f, 298.0f, 7.0f},
                                std::tuple{168.0f, 316.0f, 9.0f}})
    c.fill_circle(x, y, r, hex(0xFFFFFF));
  // the bounce: a dotted arc from the mushroom up to Pete
  for (int i = 0; i < 14; ++i) {
    const float t = fl(i) / 14;
    c.fill_circle(140 + t * 150, 280 - std::sin(t * 1.6f) * 150, 3, hex(0xFFFFFF), 0.9f);
  }
  // crumbling biscuits: the last one cracked and falling
  for (int i = 0; i < 5; ++i) {
    const int x = 360 + i * 52, y = i == 4 ? 268 : 250;
    inked_rect(c, x, y, x + 44, y + 20, hex(0xE0A860));
    for (int d = 0; d < 3; ++d) c.fill_circle(fl(x + 10 + d * 12), fl(y + 10), 2, hex(0x9A6A30));
    if (i == 4) {
      c.line(fl(x + 20), fl(y), fl(x + 26), fl(y + 20), kInk);
      c.fill_circle(fl(x + 30), fl(y + 34), 3, hex(0xE0A860));
      c.fill_circle(fl(x + 14), fl(y + 42), 2, hex(0xE0A860));
    }
  }
  // three angry wasps in a row
  for (int i = 0; i < 3; ++i) {
    const float x = 440 + fl(i) * 62, y = 150 + (i % 2 ? 12.0f : 0.0f);
    inked_ellipse(c, x - 6, y - 16, 12, 8, hex(0xE8F8FF));  // wings
    inked_ellipse(c, x + 8, y - 18, 12, 8, hex(0xE8F8FF));
    inked_ellipse(c, x, y, 22, 14, hex(0xFFD020));
    c.fill_rect(static_cast<int>(x - 6), static_cast<int>(y - 13), static_cast<int>(x),
                static_cast<int>(y + 13), kInk);
    c.fill_rect(static_cast<int>(x + 8), static_cast<int>(y - 12), static_cast<int>(x + 13),
                static_cast<int>(y + 12), kInk);
    inked_polygon(c, {{x + 20, y - 3}, {x + 34, y}, {x + 20, y + 3}}, hex(0x404040));  // sting
    inked_circle(c, x - 20, y - 2, 8, hex(0xFFD020));                                  // head
    c.fill_circle(x - 23, y - 4, 3, hex(0xFFFFFF));
    c.line(x - 27, y - 9, x - 18, y - 6, kInk);  // cross brows
  }
  // Pete, stretched at the top of his bounce, on his pogo stick
  const float px = 300, py = 120;
  inked_rect(c, static_cast<int>(px - 3), static_cast<int>(py + 40), static_cast<int>(px + 3),
             static_cast<int>(py + 118), hex(0xC0C8D8));  // the pole
  for (int k = 0; k < 5; ++k)                             // the spring
    inked_ellipse(c, px, py + 120 + fl(k) * 6, 9, 3, hex(0xA0A8B8));
  inked_rect(c, static_cast<int>(px - 18), static_cast<int>(py + 96), static_cast<int>(px + 18),
             static_cast<int>(py + 101), hex(0x404858));  // foot pegs
  inked_rect(c, static_cast<int>(px - 14), static_cast<int>(py + 70), static_cast<int>(px - 5),
             static_cast<int>(py + 97), hex(0x2A50C0));  // legs
  inked_rect(c, static_cast<int>(px + 5), static_cast<int>(py + 70), static_cast<int>(px + 14),
             static_cast<int>(py + 97), hex(0x2A50C0));
  inked_polygon(c, {{px - 18, py + 30}, {px + 18, py + 30}, {px + 16, py + 74}, {px - 16, py + 74}},
                hex(0xF04A2A));  // jumper
  inked_rect(c, static_cast<int>(px - 30), static_cast<int>(py + 36), static_cast<int>(px + 30),
             static_cast<int>(py + 41), hex(0xC0C8D8));  // handlebar
  inked_circle(c, px - 30, py + 38, 6, hex(0xFFD0A8));   // hands
  inked_circle(c, px + 30, py + 38, 6, hex(0xFFD0A8));
  inked_ellipse(c, px, py + 8, 19, 22, hex(0xFFD0A8));  // head, stretched by the bounce
  inked_polygon(c,
                {{px - 20, py - 2},
                 {px + 20, py - 2},
                 {px + 30, py + 2},
                 {px + 14, py - 16},
                 {px - 14, py - 18}},
                hex(0x20A040));  // cap
  c.fill_circle(px - 7, py + 8, 4, hex(0xFFFFFF));
  c.fill_circle(px + 7, py + 8, 4, hex(0xFFFFFF));
  c.fill_circle(px - 6, py + 9, 2, kInk);
  c.fill_circle(px + 8, py + 9, 2, kInk);
  c.fill_polygon({{px - 8, py + 18}, {px + 8, py + 18}, {px, py + 24}}, hex(0x8A1A1A));  // grin
  // wrapped sweets to collect
  for (int i = 0; i < 4; ++i) {
    const float x = 380 + fl(i) * 50, y = 214;
    inked_polygon(c, {{x - 16, y - 6}, {x - 8, y}, {x - 16, y + 6}}, hex(0xF060A0));
    inked_polygon(c, {{x + 16, y - 6}, {x + 8, y}, {x + 16, y + 6}}, hex(0xF060A0));
    inked_circle(c, x, y, 8, hex(0xFF90C8));
  }
  c.text(12, 10, "SCORE", hex(0xFFFFFF), 2);
  c.text(12, 30, "004200", hex(0xFFFFFF), 2);
  c.text(236, 20, "SWEETS x17", hex(0xFFFFFF), 2);
  c.text(470, 10, "WORLD 3-2", hex(0xFFFFFF), 2);
  c.text(470, 30, "SWEET WORKS", hex(0xFFE040), 1);
}

// Cinderhall at night, in the first person: the lamplighter alone in a castle
// corridor, his lamp in his hand, a burning doorway at the far end throwing
// its orange glow down the walls, a Candle Folk at his heels, the lamp's panel.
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
        if (surface == 1 && hx > 0 && hz > 1.6f && hz < 3.4f && hy > -0.7f && hy < 0.5f) {
          // a tapestry on the right wall, a hunting scene gone dark with smoke
          const float n2 = fbm(hz * 8, hy * 8, 3, 17);
          base = mix(hex(0x5A1A20), hex(0x8A5A2A), n2);
          if (std::abs(hy + 0.62f) < 0.05f || std::abs(hy - 0.42f) < 0.05f) base = hex(0xB08A3A);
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
      // the burning doorway at the far end lights the corridor orange
      const float fire_light =
          2.4f / (1 + (hx * hx + (hy - 0.2f) * (hy - 0.2f) + (hz - kEnd) * (hz - kEnd)) * 0.35f);
      const float flicker = 0.85f + 0.3f * fbm(hx * 3 + hz, hy * 3, 2, 44);
      lit = lit + Rgb{base.r * fire_light * 1.3f * flicker, base.g * fire_light * 0.55f * flicker,
                      base.b * fire_light * 0.15f};
      Rgb out = mix(lit, hex(0x050408), std::min(1.0f, hz / kEnd * 0.35f));
      if (surface == 0 && std::abs(hx) < 0.45f && hy > -0.6f) {  // the doorway, ablaze
        const float n3 = fbm(hx * 9, hy * 5 - 3, 5, 45);
        const float heat = std::clamp((n3 - 0.25f) * 1.8f + (hy + 0.6f) * 0.45f, 0.0f, 1.0f);
        out = Ramp{{{0.0f, hex(0x3A0A04)},
                    {0.4f, hex(0xD83A08)},
                    {0.75f, hex(0xFFA020)},
                    {1.0f, hex(0xFFF0A0)}}}
                  .at(heat);
      }
      c.at(x, y) = out;
    }
  }
  // the torch on the left wall, guttering
  const float tx = 320 + torch_x / torch_z * kFocal, ty = 180 + torch_y / torch_z * kFocal;
  c.fill_polygon({{tx - 4, ty + 8}, {tx + 4, ty + 8}, {tx + 2, ty + 40}, {tx - 2, ty + 40}},
                 hex(0x3A2410));
  c.glow(tx, ty, 90, hex(0xFF8020), 0.5f);
  c.fill_polygon(
      {{tx, ty - 26}, {tx + 9, ty - 4}, {tx + 5, ty + 8}, {tx - 5, ty + 8}, {tx - 9, ty - 4}},
      hex(0xFF8A20));
  c.fill_polygon({{tx, ty - 14}, {tx + 5, ty}, {tx, ty + 6}, {tx - 5, ty}}, hex(0xFFF0A0));
  // the door's glow spilling out into the corridor
  c.glow(320, 190, 120, hex(0xFF6A10), 0.6f);
  // a Candle Folk at the lamplighter's heels: a little wax figure, wick alight
  const float fx = 250, fy = 330;
  c.fill_polygon({{fx - 12, fy}, {fx + 12, fy}, {fx + 9, fy - 34}, {fx - 9, fy - 34}},
                 hex(0xE8DCC0));
  c.fill_circle(fx, fy - 38, 9, hex(0xF0E6D0));
  c.fill_circle(fx - 3, fy - 40, 2, hex(0x201810));
  c.fill_circle(fx + 3, fy - 40, 2, hex(0x201810));
  c.fill_polygon({{fx - 12, fy - 30}, {fx - 14, fy - 20}, {fx - 10, fy - 24}}, hex(0xF0E6D0));
  c.glow(fx, fy - 52, 16, hex(0xFFC060), 0.9f);
  c.fill_polygon({{fx, fy - 62}, {fx + 3, fy - 50}, {fx - 3, fy - 50}}, hex(0xFFE890));
  // his lamp in his hand, in the foreground at the right
  const float lx = 520, ly = 260;
  c.glow(lx, ly, 110, hex(0xFFD070), 0.7f);
  c.fill_polygon(
      {{lx + 30, ly + 100}, {lx + 110, ly + 100}, {lx + 120, ly + 70}, {lx + 14, ly + 40}},
      hex(0x3A2418));  // sleeve
  c.fill_polygon({{lx - 8, ly + 40}, {lx + 30, ly + 36}, {lx + 34, ly + 60}, {lx - 4, ly + 62}},
                 hex(0xC89068));  // hand
  c.fill_rect(static_cast<int>(lx - 2), static_cast<int>(ly - 70), static_cast<int>(lx + 2),
              static_cast<int>(ly - 40), hex(0x6A4A20));  // the handle's ring
  c.fill_polygon({{lx - 24, ly - 40}, {lx + 24, ly - 40}, {lx + 16, ly - 50}, {lx - 16, ly - 50}},
                 hex(0xB08A3A));  // cap
  c.fill_polygon({{lx - 20, ly - 40}, {lx + 20, ly - 40}, {lx + 24, ly + 30}, {lx - 24, ly + 30}},
                 hex(0xFFE8A0), 0.85f);  // the glass, full of light
  c.fill_polygon({{lx, ly - 24}, {lx + 9, ly}, {lx, ly + 14}, {lx - 9, ly}}, hex(0xFFFFFF));
  for (const float bx : {-22.0f, 0.0f, 22.0f})
    c.fill_rect(static_cast<int>(lx + bx - 2), static_cast<int>(ly - 40),
                static_cast<int>(lx + bx + 2), static_cast<int>(ly + 30), hex(0x8A6A2A));
  c.fill_polygon({{lx - 28, ly + 30}, {lx + 28, ly + 30}, {lx + 22, ly + 44}, {lx - 22, ly + 44}},
                 hex(0xB08A3A));  // base
  // the lamp's panel: what the lamp remembers, the oil, the hours to dawn
  for (int y = kView; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float n = fbm(fl(x) * 0.08f, fl(y) * 0.08f, 4, 99);
      c.at(x, y) = mix(hex(0x2A2018), hex(0x4A3A2A), n);
    }
  }
  c.fill_rect(0, kView, kWidth, kView + 3, hex(0xB08A3A));
  c.bevel_box(10, kView + 12, 150, kHeight - 40, hex(0x3A2E24), 2);
  c.text(20, kView + 20, "NIGHT 3", hex(0xFFD070), 2);
  c.text(20, kView + 44, "THE BELL", hex(0xC0A878), 1);
  c.text(20, kView + 56, "HAS RUNG", hex(0xC0A878), 1);
  c.bevel_box(160, kView + 12, 480, kHeight - 40, hex(0x3A2E24), 2);
  c.text(170, kView + 20, "IN THE LAMP", hex(0xFFD070), 1);
  static const char* const kCarried[6] = {"CHAPEL KEY",      "COOK'S LETTER", "A RING",
                                          "THE HUMMED TUNE", "LORD'S DIARY",  "REMEMBER"};
  for (int i = 0; i < 6; ++i)
    c.text(170 + (i / 3) * 152, kView + 36 + (i % 3) * 12, kCarried[i],
           i == 5 ? hex(0xFFFFFF) : hex(0xE0D0A0), 1);
  c.bevel_box(490, kView + 12, 630, kHeight - 40, hex(0x3A2E24), 2);
  c.text(500, kView + 20, "DAWN IN", hex(0xC0A878), 1);
  c.text(500, kView + 34, "2:40", hex(0xFFFFFF), 2);
  c.text(500, kView + 56, "OIL", hex(0xC0A878), 1);
  c.fill_rect(530, kView + 56, 620, kView + 64, hex(0x201008));
  c.fill_rect(530, kView + 56, 592, kView + 64, hex(0xFFB040));
  c.text(12, kHeight - 30, "THE DOORWAY AHEAD IS BURNING. THE CANDLE FOLK HANG BACK...",
         hex(0xE0D0A0), 1);
}

}  // namespace zeb4::picgen
