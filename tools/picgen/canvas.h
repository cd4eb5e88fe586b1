// The picture generator's drawing surface: a 640x480 true-colour canvas with
// the few primitives the scenes need, and the step that turns it into a
// 256-colour indexed PNG with its own palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zeb4::picgen {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb mix(Rgb a, Rgb b, float t);
Rgb operator*(Rgb a, float k);
Rgb operator+(Rgb a, Rgb b);
Rgb hex(uint32_t rgb);  // 0xRRGGBB

// A colour ramp through several stops, t = 0..1.
struct Ramp {
  std::vector<std::pair<float, Rgb>> stops;
  Rgb at(float t) const;
};

// Value noise with octaves, deterministic for a seed; results about 0..1.
float fbm(float x, float y, int octaves, uint32_t seed);
uint32_t hash32(uint32_t x);

struct Point {
  float x = 0, y = 0;
};

class Canvas {
 public:
  Canvas();
  Rgb& at(int x, int y) { return pixels_[static_cast<size_t>(y) * kWidth + x]; }
  Rgb get(int x, int y) const;
  void plot(int x, int y, Rgb c, float alpha = 1);
  void fill_rect(int x0, int y0, int x1, int y1, Rgb c, float alpha = 1);
  void vertical_gradient(int y0, int y1, const Ramp& ramp);
  // Anti-aliased by 4x4 supersampling along each span.
  void fill_polygon(const std::vector<Point>& points, Rgb c, float alpha = 1);
  void fill_circle(float cx, float cy, float r, Rgb c, float alpha = 1);
  void glow(float cx, float cy, float r, Rgb c, float strength);
  void line(float x0, float y0, float x1, float y1, Rgb c, float alpha = 1);
  // A raised box with light top-left edges and a dark bottom-right.
  void bevel_box(int x0, int y0, int x1, int y1, Rgb face, int edge = 2);
  // Text in the small HUD font (8x8), optionally scaled, with a drop shadow.
  void text(int x, int y, const std::string& s, Rgb c, int scale = 1, bool shadow = true);
  static int text_width(const std::string& s, int scale = 1) {
    return static_cast<int>(s.size()) * 8 * scale;
  }
  // The magazine's name as big bevelled chrome letters, centred on cx.
  void title_lettering(const std::string& s, int cx, int top, int scale, const Ramp& face,
                       Rgb outline);
  // Quantises to 256 colours with 6-bit components and writes an indexed PNG.
  void write_png(const std::string& file) const;

 private:
  std::vector<Rgb> pixels_;
};

}  // namespace zeb4::picgen
