/*
 * Paints pictures in floating-point RGB on a fixed-size canvas and saves them as 256-colour
 * palette PNGs. Most shapes and all lettering reach the pixels through plot, which clips and
 * blends, while gradients and glows write the pixels directly and clip in their own loops. Later
 * calls paint over earlier ones, so a picture is built from back to front. Channels may rise above
 * 1 while drawing; only write_png clamps them. The noise functions depend on nothing but their
 * arguments, so the same seed gives the same texture on each run.
 */
#include "canvas.h"

#include <libimagequant.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "font.h"

namespace zeb4::picgen {
namespace {

constexpr const char* kHudFont = "Lat15-VGA8.psf.gz";
constexpr const char* kTitleFont = "Lat15-TerminusBold32x16.psf.gz";
// write_png asks the quantiser to ignore the 8 - 6 = 2 low bits of each channel, which such a DAC
// could not show.
constexpr int kDacBits = 6;  // the palette becomes 6-bit DAC values

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// The slope is zero at t = 0 and t = 1, so neighbouring noise cells meet without a visible crease.
float smooth(float t) {
  return t * t * (3 - 2 * t);
}

// A fixed pseudo-random value from 0 to 1 inclusive for each grid point. Negative coordinates wrap
// to large unsigned numbers, which is well defined.
float lattice(int x, int y, uint32_t seed) {
  const uint32_t h =
      hash32(static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ seed);
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

// Blends the values at the four corners of the cell around the point. floor, not a plain cast,
// keeps the fraction within 0 to 1 for negative input: x = -0.25 lies in cell -1 at fraction 0.75,
// where a cast would give cell 0 and -0.25.
float value_noise(float x, float y, uint32_t seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = smooth(x - static_cast<float>(xi)), fy = smooth(y - static_cast<float>(yi));
  const float a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
  const float c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

}  // namespace

// Each step can be undone (the multipliers are odd), so different inputs never give the same
// result. Zero maps to zero.
uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Sums noise layers, each finer and half as strong as the one before. Dividing by the total weight
// keeps the result within 0 to 1: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. Needs at least
// one octave, since the total is otherwise zero.
float fbm(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    // Each octave has its own seed, so the layers are not scaled copies of one pattern.
    sum += amplitude * value_noise(x, y, seed + static_cast<uint32_t>(i) * 101u);
    total += amplitude;
    // With a factor of exactly 2, each grid line of one octave would fall on a grid line of the
    // next and show as a regular pattern.
    x *= 2.03f;
    y *= 2.03f;
    amplitude *= 0.5f;
  }
  return sum / total;
}

// t is not clamped here: 0 gives a, 1 gives b, and values outside extrapolate.
Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb operator*(Rgb a, float k) {
  return {a.r * k, a.g * k, a.b * k};
}
Rgb operator+(Rgb a, Rgb b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb hex(uint32_t rgb) {
  return {static_cast<float>(rgb >> 16 & 255) / 255.0f, static_cast<float>(rgb >> 8 & 255) / 255.0f,
          static_cast<float>(rgb & 255) / 255.0f};
}

// Needs at least one stop, in ascending order; beyond the ends the end colours hold. With stops at
// 0, 0.4 and 1, t = 0.7 is halfway between the last two. Two stops at one position make a hard
// edge.
Rgb Ramp::at(float t) const {
  if (t <= stops.front().first) return stops.front().second;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].first) {
      const float span = stops[i].first - stops[i - 1].first;
      return mix(stops[i - 1].second, stops[i].second,
                 span > 0 ? (t - stops[i - 1].first) / span : 1);
    }
  }
  return stops.back().second;
}

Canvas::Canvas() : pixels_(static_cast<size_t>(kWidth) * kHeight) {}

// Coordinates outside the canvas read the nearest edge pixel.
Rgb Canvas::get(int x, int y) const {
  x = std::clamp(x, 0, kWidth - 1);
  y = std::clamp(y, 0, kHeight - 1);
  return pixels_[static_cast<size_t>(y) * kWidth + x];
}

// Pixels outside the canvas are silently dropped, so line and fill_circle can pass coordinates
// without checking them.
void Canvas::plot(int x, int y, Rgb c, float alpha) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || alpha <= 0) return;
  Rgb& p = at(x, y);
  p = mix(p, c, clamp01(alpha));
}

// x1 and y1 are exclusive, so 10 to 14 fills four columns and rectangles sharing an edge do not
// overlap.
void Canvas::fill_rect(int x0, int y0, int x1, int y1, Rgb c, float alpha) {
  for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) plot(x, y, c, alpha);
  }
}

void Canvas::vertical_gradient(int y0, int y1, const Ramp& ramp) {
  for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y) {
    // Measured from y0 even when the top is clipped, so a band partly off the canvas keeps its
    // slope. The last row, y1 - 1, gets exactly 1; the max avoids dividing by zero for a band one
    // row high.
    const Rgb c =
        ramp.at(static_cast<float>(y - y0) / static_cast<float>(std::max(1, y1 - y0 - 1)));
    for (int x = 0; x < kWidth; ++x) at(x, y) = c;
  }
}

// Anti-aliased even-odd fill: four sample lines per pixel row, with exact horizontal cover along
// each. The last point joins the first by itself.
void Canvas::fill_polygon(const std::vector<Point>& points, Rgb c, float alpha) {
  if (points.size() < 3) return;
  float top = kHeight, bottom = 0;
  for (const auto& p : points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int y1 = std::min(kHeight - 1, static_cast<int>(std::ceil(bottom)));
  constexpr int kSub = 4;
  std::vector<float> coverage(kWidth);
  for (int y = y0; y <= y1; ++y) {
    std::fill(coverage.begin(), coverage.end(), 0.0f);
    for (int s = 0; s < kSub; ++s) {
      const float sy = static_cast<float>(y) + (static_cast<float>(s) + 0.5f) / kSub;
      std::vector<float> xs;
      for (size_t i = 0; i < points.size(); ++i) {
        const Point a = points[i], b = points[(i + 1) % points.size()];
        // The half-open test counts a vertex lying on the sample line once where the outline
        // passes through it, and skips horizontal edges. Crossings therefore come in pairs, and
        // the division below never meets a zero height.
        if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
          xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const float l = std::max(0.0f, xs[i]), r = std::min(static_cast<float>(kWidth), xs[i + 1]);
        for (int x = static_cast<int>(l); x < static_cast<int>(std::ceil(r)) && x < kWidth; ++x) {
          const float cover =
              std::min(r, static_cast<float>(x) + 1.0f) - std::max(l, static_cast<float>(x));
          // A span from 2.25 to 3.5 adds 0.75 / 4 to pixel 2 and 0.5 / 4 to pixel 3.
          if (cover > 0) coverage[x] += cover / kSub;
        }
      }
    }
    for (int x = 0; x < kWidth; ++x) {
      // Cover is gathered for the whole row before plotting, so a translucent polygon blends each
      // pixel only once.
      if (coverage[x] > 0) plot(x, y, c, alpha * std::min(1.0f, coverage[x]));
    }
  }
}

void Canvas::fill_circle(float cx, float cy, float r, Rgb c, float alpha) {
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      const float d =
          std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      // Cover fades over one pixel across the rim: with r = 5, a pixel centre 5.25 away gets 0.25.
      plot(x, y, c, alpha * clamp01(r - d + 0.5f));
    }
  }
}

// Adds light instead of blending, so overlapping glows build up, possibly past 1. The fall-off is
// quadratic: half the radius out, a quarter of the strength is left.
void Canvas::glow(float cx, float cy, float r, Rgb c, float strength) {
  for (int y = std::max(0, static_cast<int>(cy - r));
       y < std::min(kHeight, static_cast<int>(cy + r)); ++y) {
    for (int x = std::max(0, static_cast<int>(cx - r));
         x < std::min(kWidth, static_cast<int>(cx + r)); ++x) {
      const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) / r;
      if (d >= 1) continue;
      const float k = (1 - d) * (1 - d) * strength;
      Rgb& p = at(x, y);
      p = {p.r + c.r * k, p.g + c.g * k, p.b + c.b * k};
    }
  }
}

void Canvas::line(float x0, float y0, float x1, float y1, Rgb c, float alpha) {
  // One step more than the longer axis needs, so points lie less than a pixel apart and a
  // zero-length line does not divide by zero.
  const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    plot(static_cast<int>(x0 + (x1 - x0) * t), static_cast<int>(y0 + (y1 - y0) * t), c, alpha);
  }
}

// Lit from the upper left. The dark sides are drawn last in each ring and so take the top-right
// and bottom-left corners.
void Canvas::bevel_box(int x0, int y0, int x1, int y1, Rgb face, int edge) {
  fill_rect(x0, y0, x1, y1, face);
  for (int e = 0; e < edge; ++e) {
    fill_rect(x0 + e, y0 + e, x1 - e, y0 + e + 1, mix(face, hex(0xFFFFFF), 0.5f));
    fill_rect(x0 + e, y0 + e, x0 + e + 1, y1 - e, mix(face, hex(0xFFFFFF), 0.35f));
    fill_rect(x0 + e, y1 - e - 1, x1 - e, y1 - e, face * 0.45f);
    fill_rect(x1 - e - 1, y0 + e, x1 - e, y1 - e, face * 0.55f);
  }
}

void Canvas::text(int x, int y, const std::string& s, Rgb c, int scale, bool shadow) {
  const BitmapFont& font = console_font(kHudFont);
  // The whole shadow is drawn before any letter, so no letter's shadow darkens its neighbour.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    const int off = pass == 0 ? scale : 0;
    const Rgb colour = pass == 0 ? hex(0x000000) : c;
    for (size_t i = 0; i < s.size(); ++i) {
      for (int gy = 0; gy < font.height; ++gy) {
        for (int gx = 0; gx < font.width; ++gx) {
          if (!font.pixel(s[i], gx, gy)) continue;
          const int px = x + static_cast<int>(i) * 8 * scale + gx * scale + off;
          fill_rect(px, y + gy * scale + off, px + scale, y + (gy + 1) * scale + off, colour,
                    pass == 0 ? 0.7f : 1.0f);
        }
      }
    }
  }
}

// Builds a cover mask of the letters first, then composes shadow, outline and face from it. `top`
// is where the ink begins, not the top of the glyph cell.
void Canvas::title_lettering(const std::string& s, int cx, int top, int scale, const Ramp& face,
                             Rgb outline) {
  const BitmapFont& font = console_font(kTitleFont);
  // The glyph rows that hold ink, so that the face ramp spans the letters only.
  int ink_top = font.height, ink_bottom = 0;
  for (char c : s) {
    for (int y = 0; y < font.height; ++y) {
      for (int x = 0; x < font.width; ++x) {
        if (font.pixel(c, x, y))
          ink_top = std::min(ink_top, y), ink_bottom = std::max(ink_bottom, y);
      }
    }
  }
  const int width = static_cast<int>(s.size()) * font.width * scale;
  const int height = (ink_bottom - ink_top + 1) * scale;
  const int left = cx - width / 2;
  std::vector<float> mask(static_cast<size_t>(kWidth) * kHeight, 0.0f);
  auto inside = [&](float px, float py) {
    const int gx =
        static_cast<int>(std::floor((px - static_cast<float>(left)) / static_cast<float>(scale)));
    // Adding ink_top makes canvas row `top` read the first inked glyph row.
    const int gy =
        static_cast<int>(std::floor((py - static_cast<float>(top)) / static_cast<float>(scale))) +
        ink_top;
    if (px < static_cast<float>(left) || gx < 0 || gx >= static_cast<int>(s.size()) * font.width)
      return false;
    return font.pixel(s[static_cast<size_t>(gx / font.width)], gx % font.width, gy);
  };
  // Letters with softened corners: each pixel's cover over a 4x4 grid, then a small blur.
  for (int y = std::max(0, top - 8); y < std::min(kHeight, top + height + 8); ++y) {
    for (int x = std::max(0, left - 8); x < std::min(kWidth, left + width + 8); ++x) {
      float cover = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx)
          cover += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                          static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4);
      }
      mask[static_cast<size_t>(y) * kWidth + x] = cover / 16;
    }
  }
  // Zero outside the canvas, so the offset lookups below need no bounds checks.
  auto m = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0.0f;
    return mask[static_cast<size_t>(y) * kWidth + x];
  };
  const int thick = std::max(2, scale / 2);
  // The shadow reaches 2 * thick right and down, hence the wider margin there; 24 pixels hold it
  // while thick is at most 12. All layers read the mask, not the canvas, so one sweep can paint
  // all three.
  for (int y = std::max(0, top - 16); y < std::min(kHeight, top + height + 24); ++y) {
    for (int x = std::max(0, left - 16); x < std::min(kWidth, left + width + 24); ++x) {
      // drop shadow, outline ring, then the face with a bevel
      plot(x, y, hex(0x000000), 0.55f * m(x - 2 * thick, y - 2 * thick));
      // The strongest cover within a disc of radius thick, which is the letter grown by that much.
      // It also lies under the face, so soft letter edges blend into the outline.
      float ring = 0;
      for (int dy = -thick; dy <= thick; ++dy) {
        for (int dx = -thick; dx <= thick; ++dx) {
          if (dx * dx + dy * dy <= thick * thick) ring = std::max(ring, m(x + dx, y + dy));
        }
      }
      plot(x, y, outline, ring);
      const float ink = m(x, y);
      if (ink <= 0) continue;
      const float t = static_cast<float>(y - top) / static_cast<float>(height);
      Rgb c = face.at(t);
      // A pixel with no ink to its upper left is a lit edge, one with none to its lower right a
      // shaded edge. Where a thin stroke is both, the light wins.
      const float light = m(x - thick, y - thick), dark = m(x + thick, y + thick);
      if (light < 0.5f)
        c = mix(c, hex(0xFFFFFF), 0.55f);
      else if (dark < 0.5f)
        c = c * 0.45f;
      plot(x, y, c, ink);
    }
  }
}

void Canvas::write_png(const std::string& file) const {
  std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const Rgb& p = pixels_[i];
    rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(clamp01(p.r) * 255));
    rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(clamp01(p.g) * 255));
    rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(clamp01(p.b) * 255));
    rgba[i * 4 + 3] = 255;
  }
  std::unique_ptr<liq_attr, void (*)(liq_attr*)> attr(liq_attr_create(), liq_attr_destroy);
  liq_set_max_colors(attr.get(), 256);
  liq_set_min_posterization(attr.get(), 8 - kDacBits);
  liq_set_speed(attr.get(), 3);
  // The image refers to rgba's memory without copying it, so rgba must outlive it.
  std::unique_ptr<liq_image, void (*)(liq_image*)> image(
      liq_image_create_rgba(attr.get(), rgba.data(), kWidth, kHeight, 0), liq_image_destroy);
  liq_result* raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) {
    throw std::runtime_error("cannot quantise the picture");
  }
  std::unique_ptr<liq_result, void (*)(liq_result*)> result(raw, liq_result_destroy);
  liq_set_dithering_level(result.get(), 1.0f);
  std::vector<uint8_t> indexes(static_cast<size_t>(kWidth) * kHeight);
  liq_write_remapped_image(result.get(), image.get(), indexes.data(), indexes.size());
  // Fetched after remapping, which can still refine the palette. It belongs to result.
  const liq_palette* palette = liq_get_palette(result.get());

  // Opened only after quantising, so a failure there leaves an existing file untouched.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (!out) throw std::runtime_error("cannot write " + file);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng's default error handling jumps back here when a later call fails; the exception then
  // closes the file through `out`.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + file);
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Always 256 entries: unused ones are black.
  std::vector<png_color> colours(256, png_color{0, 0, 0});
  // Entries keep their order, because the pixel indexes refer to it.
  for (unsigned i = 0; i < palette->count; ++i) {
    colours[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
  }
  png_set_PLTE(png, info, colours.data(), 256);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y)
    png_write_row(png, indexes.data() + static_cast<size_t>(y) * kWidth);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
}

}  // namespace zeb4::picgen
