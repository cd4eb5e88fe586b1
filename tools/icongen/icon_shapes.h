// The program's icon as data: a few rounded rectangles on a 64-unit square,
// painted in order. The PNG sizes and the SVG are drawn from this one list,
// so that they always show the same picture.
#pragma once

#include <cstdint>

namespace zeb4::icongen {

inline constexpr double kIconUnits = 64;

struct Shape {
  double x0, y0, x1, y1;  // in icon units, 0..64
  double radius;          // of the corners
  uint32_t rgb;           // 0xRRGGBB
};

// A monitor showing a magazine's screen: a menu on VGA blue with its
// highlight bar and a status line, on a small stand.
// clang-format off
inline constexpr Shape kIconShapes[] = {
    { 6, 53, 58, 59, 2.5, 0x2b303b},  // stand's foot
    {26, 46, 38, 55, 0.0, 0x3a404d},  // stand's neck
    { 2,  6, 62, 49, 6.0, 0x4a5161},  // bezel
    { 3,  7, 61, 48, 5.2, 0x5d6678},  // bezel's lit edge
    { 6, 10, 58, 45, 2.5, 0x0000aa},  // the screen, VGA blue
    { 6, 10, 58, 15, 0.0, 0x00aaaa},  // title row
    {11, 19, 53, 22, 0.0, 0xaaaaaa},  // menu items
    {11, 24, 53, 29, 1.0, 0xffff55},  // the highlight bar
    {11, 31, 53, 34, 0.0, 0xaaaaaa},
    {11, 36, 45, 39, 0.0, 0xaaaaaa},
    { 6, 41, 58, 45, 0.0, 0xaa00aa},  // status line
};
// clang-format on

}  // namespace zeb4::icongen
