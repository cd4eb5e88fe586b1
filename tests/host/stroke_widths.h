// Measures how wide the strokes of a frame come out in a scaled picture of
// it: for every run of one colour in a row of the frame, standing alone on a
// background of another, the run's width in the picture is the sum of how
// far each picture pixel around it has gone from the background towards the
// run's colour. Scaled evenly, a run of w pixels comes out w times the scale
// wide wherever it lies; nearest neighbour makes it a pixel wider or
// narrower by where it falls.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "host/window/sharp_scale.h"
#include "platform/frame.h"

namespace zeb4::host::testing {

struct StrokeWidths {
  int strokes = 0;
  double worst_error = 0;  // picture pixels, largest |measured - expected|
  double least = std::numeric_limits<double>::max();  // measured / expected
  double most = 0;
};

inline platform::Frame transposed(const platform::Frame& f) {
  platform::Frame t;
  t.width = f.height;
  t.height = f.width;
  t.rgb.resize(f.rgb.size());
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      t.rgb[size_t(x) * size_t(f.height) + size_t(y)] =
          f.rgb[size_t(y) * size_t(f.width) + size_t(x)];
  return t;
}

// Strokes across the rows of `frame` as `shown` has them in `rect`.
inline StrokeWidths row_stroke_widths(const platform::Frame& frame, const platform::Frame& shown,
                                      Placement rect) {
  constexpr int kClear = 2;         // background pixels needed on either side
  constexpr double kContrast = 96;  // least colour distance worth measuring
  const auto channel = [](uint32_t p, int c) { return double(p >> (16 - 8 * c) & 0xff); };
  const double sx = double(rect.width) / frame.width;
  StrokeWidths result;
  for (int ys = 0; ys < frame.height; ++ys) {
    // A picture row that lies wholly inside source row ys.
    const int yo = int(std::floor((ys + 0.5) * rect.height / frame.height));
    if (int64_t(yo) * frame.height < int64_t(ys) * rect.height ||
        int64_t(yo + 1) * frame.height > int64_t(ys + 1) * rect.height) {
      continue;
    }
    const uint32_t* src = frame.rgb.data() + size_t(ys) * size_t(frame.width);
    const uint32_t* out = shown.rgb.data() + size_t(rect.y + yo) * size_t(shown.width) + rect.x;
    int x0 = kClear;
    while (x0 < frame.width - kClear) {
      int x1 = x0 + 1;
      while (x1 < frame.width && src[x1] == src[x0]) ++x1;
      const uint32_t bg = src[x0 - 1], fg = src[x0];
      bool alone = fg != bg && x1 + kClear <= frame.width;
      for (int k = 1; alone && k <= kClear; ++k) alone = src[x0 - k] == bg && src[x1 + k - 1] == bg;
      double span2 = 0;
      for (int c = 0; c < 3; ++c) span2 += std::pow(channel(fg, c) - channel(bg, c), 2);
      if (alone && span2 >= kContrast * kContrast) {
        const int from = std::max(0, int(std::floor(x0 * sx)) - 1);
        const int to = std::min(rect.width, int(std::ceil(x1 * sx)) + 1);
        double width = 0;
        for (int xo = from; xo < to; ++xo) {
          double dot = 0;
          for (int c = 0; c < 3; ++c)
            dot += (channel(out[xo], c) - channel(bg, c)) * (channel(fg, c) - channel(bg, c));
          width += dot / span2;
        }
        const double expected = (x1 - x0) * sx;
        ++result.strokes;
        result.worst_error = std::max(result.worst_error, std::abs(width - expected));
        result.least = std::min(result.least, width / expected);
        result.most = std::max(result.most, width / expected);
      }
      x0 = x1;
    }
  }
  return result;
}

// Strokes in both directions: across the rows and down the columns.
inline StrokeWidths stroke_widths(const platform::Frame& frame, const platform::Frame& shown,
                                  Placement rect) {
  StrokeWidths across = row_stroke_widths(frame, shown, rect);
  StrokeWidths down = row_stroke_widths(transposed(frame), transposed(shown),
                                        Placement{rect.y, rect.x, rect.height, rect.width});
  across.strokes += down.strokes;
  across.worst_error = std::max(across.worst_error, down.worst_error);
  across.least = std::min(across.least, down.least);
  across.most = std::max(across.most, down.most);
  return across;
}

}  // namespace zeb4::host::testing
