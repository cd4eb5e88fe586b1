// Checks that a picture of the window shows every stroke of a frame equally
// wide (stroke_widths.h). The frame is the headless `shot` of the same
// screen; the picture is a capture of the window or its F12 shot, with the
// frame drawn at the largest 4:3 rectangle centred in it.
//
//   zeb4_stroke_check FRAME.png PICTURE.png [MOST_ERROR]
//   zeb4_stroke_check --same FRAME.png PICTURE.png
//
// Fails (status 1) when a stroke is off its even width by more than
// MOST_ERROR picture pixels (default 0.25). With --same, only tells whether
// the picture shows that frame at all (status 0) or another screen (1).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/png_file.h"
#include "host/window/sharp_scale.h"
#include "stroke_widths.h"

namespace {

using zeb4::host::Placement;
using zeb4::platform::Frame;

// How far the picture, reduced back to the frame's size, is from the frame:
// the mean difference per channel (out of 255) over the whole, and the
// largest over one character cell's block (an 80th of the width by a 25th
// of the height), so that a moved menu bar tells two screens apart.
struct Difference {
  double mean = 0;
  double worst_block = 0;
};

Difference difference(const Frame& frame, const Frame& shown, Placement rect) {
  Frame picture;
  picture.width = rect.width;
  picture.height = rect.height;
  for (int y = 0; y < rect.height; ++y) {
    const auto* row = shown.rgb.data() + size_t(rect.y + y) * size_t(shown.width) + rect.x;
    picture.rgb.insert(picture.rgb.end(), row, row + rect.width);
  }
  std::vector<uint32_t> reduced;
  zeb4::host::scale_sharp(picture, frame.width, frame.height, reduced);
  constexpr int kCellsAcross = 80, kCellsDown = 25;
  const int block_w = std::max(1, frame.width / kCellsAcross);
  const int block_h = std::max(1, frame.height / kCellsDown);
  const int blocks_across = (frame.width + block_w - 1) / block_w;
  const int blocks_down = (frame.height + block_h - 1) / block_h;
  std::vector<double> block_sum(size_t(blocks_across) * size_t(blocks_down));
  std::vector<int> block_count(block_sum.size());
  double sum = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const size_t i = size_t(y) * size_t(frame.width) + size_t(x);
      double d = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        d += std::abs(int(reduced[i] >> shift & 0xff) - int(frame.rgb[i] >> shift & 0xff));
      }
      sum += d;
      const size_t b = size_t(y / block_h) * size_t(blocks_across) + size_t(x / block_w);
      block_sum[b] += d;
      ++block_count[b];
    }
  }
  Difference out;
  out.mean = sum / (3.0 * double(reduced.size()));
  for (size_t b = 0; b < block_sum.size(); ++b) {
    out.worst_block = std::max(out.worst_block, block_sum[b] / (3.0 * block_count[b]));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool same = argc > 1 && std::string(argv[1]) == "--same";
  if (same) {
    --argc;
    ++argv;
  }
  if (argc != 3 && (same || argc != 4)) {
    std::fprintf(stderr, "usage: zeb4_stroke_check [--same] FRAME.png PICTURE.png [MOST_ERROR]\n");
    return 2;
  }
  const double most_error = argc == 4 ? std::atof(argv[3]) : 0.25;
  try {
    const Frame frame = zeb4::host::read_png(argv[1]);
    const Frame shown = zeb4::host::read_png(argv[2]);
    const Placement rect = zeb4::host::place_picture(shown.width, shown.height);
    // A few levels apart on the whole and in every cell: the same screen,
    // whatever the scaling blends at the strokes' edges.
    constexpr double kSameScreen = 4.0;
    constexpr double kSameCell = 32.0;
    if (same) {
      const Difference d = difference(frame, shown, rect);
      return d.mean <= kSameScreen && d.worst_block <= kSameCell ? 0 : 1;
    }
    const auto w = zeb4::host::testing::stroke_widths(frame, shown, rect);
    std::printf(
        "%s: %dx%d frame shown at %dx%d: %d strokes, width %.3f to %.3f of even, "
        "worst %.3f px off\n",
        argv[2], frame.width, frame.height, rect.width, rect.height, w.strokes, w.least, w.most,
        w.worst_error);
    if (w.strokes == 0) {
      std::fprintf(stderr, "zeb4_stroke_check: no stroke to measure\n");
      return 1;
    }
    return w.worst_error <= most_error ? 0 : 1;
  } catch (const zeb4::platform::HostError& e) {
    std::fprintf(stderr, "zeb4_stroke_check: %s\n", e.what());
    return 1;
  }
}
