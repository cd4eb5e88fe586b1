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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/png_file.h"
#include "host/sharp_scale.h"
#include "stroke_widths.h"

namespace {

using zeb4::host::Placement;
using zeb4::platform::Frame;

// Mean difference per channel, out of 255, between the frame and the
// picture reduced back to the frame's size.
double difference(const Frame& frame, const Frame& shown, Placement rect) {
  Frame picture;
  picture.width = rect.width;
  picture.height = rect.height;
  for (int y = 0; y < rect.height; ++y) {
    const auto* row = shown.rgb.data() + size_t(rect.y + y) * size_t(shown.width) + rect.x;
    picture.rgb.insert(picture.rgb.end(), row, row + rect.width);
  }
  std::vector<uint32_t> reduced;
  zeb4::host::scale_sharp(picture, frame.width, frame.height, reduced);
  double sum = 0;
  for (size_t i = 0; i < reduced.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      sum += std::abs(int(reduced[i] >> shift & 0xff) - int(frame.rgb[i] >> shift & 0xff));
    }
  }
  return sum / (3.0 * double(reduced.size()));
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
    // A few levels apart: the same screen, whatever the scaling blends.
    constexpr double kSameScreen = 4.0;
    if (same) return difference(frame, shown, rect) <= kSameScreen ? 0 : 1;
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
