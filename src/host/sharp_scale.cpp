#include "host/sharp_scale.h"

#include <algorithm>
#include <cmath>

namespace zeb4::host {
namespace {

// Weights in 1/256: a channel times its weights fits 16 bits after the
// first pass, and 32 after the second.
constexpr uint32_t kWeightOne = 256;
constexpr int kWeightBits = 8;

// For each output pixel of one axis, the source pixels it covers and how
// much of it each covers. Enlarging by a whole number first changes nothing
// here: the enlarged picture is made of whole source pixels, so averaging it
// over an output pixel gives exactly the source pixels weighted by the share
// of the output pixel they cover, which is what is computed.
struct AxisTaps {
  std::vector<int> first;   // first source pixel of output pixel j
  std::vector<int> offset;  // its weights start at weights[offset[j]]
  std::vector<int> count;   // how many source pixels
  std::vector<uint32_t> weights;
};

AxisTaps axis_taps(int source, int output) {
  AxisTaps t;
  t.first.resize(size_t(output));
  t.offset.resize(size_t(output));
  t.count.resize(size_t(output));
  // Positions in units of 1/output of a source pixel: output pixel j spans
  // [j * source, (j + 1) * source), source pixel s spans [s * output, ...).
  for (int j = 0; j < output; ++j) {
    const int64_t begin = int64_t(j) * source, end = begin + source;
    const int s0 = int(begin / output);
    const int s1 = int((end + output - 1) / output);  // one past the last
    t.first[size_t(j)] = s0;
    t.offset[size_t(j)] = int(t.weights.size());
    t.count[size_t(j)] = s1 - s0;
    // Rounded cumulatively, so that the weights of a pixel add up to one.
    uint32_t given = 0;
    for (int s = s0; s < s1; ++s) {
      const int64_t covered_end = std::min(end, int64_t(s + 1) * output) - begin;
      const auto upto = uint32_t((covered_end * kWeightOne * 2 + source) / (2 * source));
      t.weights.push_back(upto - given);
      given = upto;
    }
  }
  return t;
}

}  // namespace

void scale_sharp(const platform::Frame& frame, int width, int height, std::vector<uint32_t>& out) {
  out.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
  if (frame.width <= 0 || frame.height <= 0 || width <= 0 || height <= 0) return;
  const AxisTaps across = axis_taps(frame.width, width);
  const AxisTaps down = axis_taps(frame.height, height);

  // Across first: each source row to `width` pixels, three 16-bit channels.
  std::vector<uint16_t> rows(size_t(width) * 3 * size_t(frame.height));
  for (int y = 0; y < frame.height; ++y) {
    const uint32_t* src = frame.rgb.data() + size_t(y) * size_t(frame.width);
    uint16_t* dst = rows.data() + size_t(y) * size_t(width) * 3;
    for (int x = 0; x < width; ++x) {
      const uint32_t* w = across.weights.data() + across.offset[size_t(x)];
      const uint32_t* p = src + across.first[size_t(x)];
      uint32_t r = 0, g = 0, b = 0;
      for (int i = 0; i < across.count[size_t(x)]; ++i) {
        r += (p[i] >> 16 & 0xff) * w[i];
        g += (p[i] >> 8 & 0xff) * w[i];
        b += (p[i] & 0xff) * w[i];
      }
      dst[3 * x] = uint16_t(r);
      dst[3 * x + 1] = uint16_t(g);
      dst[3 * x + 2] = uint16_t(b);
    }
  }
  // Then down: each output row from the rows it covers.
  std::vector<uint32_t> sum(size_t(width) * 3);
  constexpr uint32_t kRound = 1u << (2 * kWeightBits - 1);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    const uint32_t* w = down.weights.data() + down.offset[size_t(y)];
    for (int i = 0; i < down.count[size_t(y)]; ++i) {
      const uint16_t* row = rows.data() + size_t(down.first[size_t(y)] + i) * size_t(width) * 3;
      for (size_t k = 0; k < sum.size(); ++k) sum[k] += row[k] * w[i];
    }
    uint32_t* dst = out.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t r = (sum[3 * size_t(x)] + kRound) >> (2 * kWeightBits);
      const uint32_t g = (sum[3 * size_t(x) + 1] + kRound) >> (2 * kWeightBits);
      const uint32_t b = (sum[3 * size_t(x) + 2] + kRound) >> (2 * kWeightBits);
      dst[x] = r << 16 | g << 8 | b;
    }
  }
}

platform::Frame reader_view(const platform::Frame& frame) {
  if (frame.pixel_aspect == 1.0 || frame.width <= 0 || frame.height <= 0) return frame;
  platform::Frame view;
  view.width = 2 * frame.width;
  view.height = static_cast<int>(
      std::lround(view.width * double(frame.height) / (frame.width * frame.pixel_aspect)));
  view.pixel_aspect = 1.0;
  scale_sharp(frame, view.width, view.height, view.rgb);
  return view;
}

}  // namespace zeb4::host
