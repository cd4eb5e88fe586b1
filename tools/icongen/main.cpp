// zeb4-icongen: draws the program's icon, as a PNG of a given size (each
// pixel covered by 8x8 samples) or as an SVG, from the shapes of
// icon_shapes.h.
//
//   zeb4-icongen --png SIZE -o FILE.png
//   zeb4-icongen --svg -o FILE.svg
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "icon_shapes.h"

namespace {

using zeb4::icongen::kIconShapes;
using zeb4::icongen::kIconUnits;
using zeb4::icongen::Shape;

constexpr int kSmallestSize = 8;
constexpr int kLargestSize = 1024;
constexpr int kSamplesPerSide = 8;

// The right and bottom edges are exclusive, so shapes that share an edge never both claim a
// sample. Clamping finds the nearest point of the rectangle shrunk by the radius. Along the
// straight sides that leaves at most one radius of distance, and only corners can fail. For the
// bezel (2,6 to 62,49, radius 6), the point (2.5, 6.5) clamps to (8, 12), and 60.5 > 36 puts it
// outside. The radius must not exceed half the shorter side, or std::clamp gets reversed bounds.
bool covers(const Shape& s, double x, double y) {
  if (x < s.x0 || x >= s.x1 || y < s.y0 || y >= s.y1) return false;
  // Inside the rectangle; in a corner square, inside the corner's circle.
  const double cx = std::clamp(x, s.x0 + s.radius, s.x1 - s.radius);
  const double cy = std::clamp(y, s.y0 + s.radius, s.y1 - s.radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= s.radius * s.radius;
}

// Straight (not premultiplied) RGBA, row by row.
std::vector<uint8_t> draw(int size) {
  std::vector<double> rgba(size_t(size) * size * 4, 0.0);  // premultiplied
  // Icon units per pixel: 0.5 at size 128, 4 at size 16.
  const double unit = kIconUnits / size;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double* out = &rgba[(size_t(py) * size + px) * 4];
      for (const Shape& s : kIconShapes) {
        int hits = 0;
        for (int sy = 0; sy < kSamplesPerSide; ++sy) {
          for (int sx = 0; sx < kSamplesPerSide; ++sx) {
            // The added 0.5 samples the middle of each cell, which keeps the grid symmetric within
            // the pixel.
            const double x = (px + (sx + 0.5) / kSamplesPerSide) * unit;
            const double y = (py + (sy + 0.5) / kSamplesPerSide) * unit;
            hits += covers(s, x, y);
          }
        }
        const double a = double(hits) / (kSamplesPerSide * kSamplesPerSide);
        if (a == 0) continue;
        const double colour[3] = {double(s.rgb >> 16 & 0xff), double(s.rgb >> 8 & 0xff),
                                  double(s.rgb & 0xff)};
        // Paints the shape over what is already there, so the order of kIconShapes decides what
        // stays visible. A first shape covering half a pixel stores half its colour and alpha 0.5.
        for (int c = 0; c < 3; ++c) out[c] = colour[c] * a + out[c] * (1 - a);
        out[3] = a + out[3] * (1 - a);
      }
    }
  }
  std::vector<uint8_t> pixels(rgba.size());
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const double a = rgba[i + 3];
    for (int c = 0; c < 3; ++c) {
      // Dividing by alpha restores the full colour of a half-covered edge. Untouched pixels skip
      // the division by zero, and the cap stops rounding error from overflowing the byte.
      pixels[i + c] = a > 0 ? uint8_t(std::lround(std::min(255.0, rgba[i + c] / a))) : 0;
    }
    pixels[i + 3] = uint8_t(std::lround(a * 255));
  }
  return pixels;
}

bool write_png(const std::string& name, int size, const std::vector<uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(size);
  image.height = png_uint_32(size);
  image.format = PNG_FORMAT_RGBA;
  // The zero stride means tightly packed rows, which is how draw() lays them out.
  return png_image_write_to_file(&image, name.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

std::string hex_colour(uint32_t rgb) {
  // Exactly fits '#', six digits and the terminator; rgb must stay within 24 bits.
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", unsigned(rgb));
  return text;
}

bool write_svg(const std::string& name) {
  std::ofstream out(name, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kIconUnits << "\" height=\""
      << kIconUnits << "\" viewBox=\"0 0 " << kIconUnits << ' ' << kIconUnits << "\">\n";
  for (const Shape& s : kIconShapes) {
    out << "  <rect x=\"" << s.x0 << "\" y=\"" << s.y0 << "\" width=\"" << s.x1 - s.x0
        << "\" height=\"" << s.y1 - s.y0 << "\"";
    // SVG uses rx for the vertical radius too when ry is absent.
    if (s.radius > 0) out << " rx=\"" << s.radius << "\"";
    out << " fill=\"" << hex_colour(s.rgb) << "\"/>\n";
  }
  out << "</svg>\n";
  // Closing first flushes the buffer, so a late write error still shows in the result.
  out.close();
  return bool(out);
}

int usage() {
  std::fprintf(stderr,
               "usage: zeb4-icongen --png SIZE -o FILE.png\n"
               "       zeb4-icongen --svg -o FILE.svg\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--svg" && args[1] == "-o") {
    if (write_svg(args[2])) return 0;
    std::fprintf(stderr, "zeb4-icongen: cannot write %s\n", args[2].c_str());
    return 1;
  }
  if (args.size() != 4 || args[0] != "--png" || args[2] != "-o") return usage();
  int size = 0;
  try {
    size = std::stoi(args[1]);
  } catch (const std::exception&) {
    return usage();
  }
  // Checked before draw(), whose working buffer takes 32 bytes per pixel, or 32 MiB at 1024.
  if (size < kSmallestSize || size > kLargestSize) {
    std::fprintf(stderr, "zeb4-icongen: SIZE must be %d to %d\n", kSmallestSize, kLargestSize);
    return 2;
  }
  if (write_png(args[3], size, draw(size))) return 0;
  std::fprintf(stderr, "zeb4-icongen: cannot write %s\n", args[3].c_str());
  return 1;
}
