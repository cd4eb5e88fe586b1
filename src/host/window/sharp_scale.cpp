#include "host/window/sharp_scale.h"

#include <algorithm>
#include <cmath>

namespace zeb4::host {
namespace {

// Weights in 1/256: a channel times its weights fits 16 bits after the
// first pass, and 32 after the second.
constexpr uint32_t kWeightOne = 256;
constexpr int kWeightBits = 8;

constexpr double kDisplayAspect = 4.0 / 3.0;

// Enlarging by a whole number first changes nothing in the taps: the
// enlarged picture is made of whole source pixels, so averaging it over an
// output pixel gives exactly the source pixels weighted by the share of the
// output pixel they cover, which is what the taps hold.
AxisTaps axis_taps(int source, int output) {
  AxisTaps t;
  t.source = source;
  t.output = output;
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
    t.most = std::max(t.most, s1 - s0);
  }
  if (t.most > 2) return t;
  // Every pixel as two taps: a single one gets a second of weight 0, on
  // itself so that it reads nothing past the row.
  t.most = 2;
  t.step.assign(size_t(output), 1);
  std::vector<uint32_t> pairs;
  for (int j = 0; j < output; ++j) {
    const uint32_t* w = t.weights.data() + t.offset[size_t(j)];
    const bool one = t.count[size_t(j)] == 1;
    pairs.push_back(w[0]);
    pairs.push_back(one ? 0 : w[1]);
    if (one) t.step[size_t(j)] = 0;
    t.offset[size_t(j)] = 2 * j;
    t.count[size_t(j)] = one ? 1 : 2;
  }
  t.weights = std::move(pairs);
  return t;
}

}  // namespace

void SharpScaler::scale(const platform::Frame& frame, int width, int height,
                        std::vector<uint32_t>& out) {
  if (frame.width <= 0 || frame.height <= 0 || width <= 0 || height <= 0) {
    out.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    return;
  }
  out.resize(size_t(width) * size_t(height));  // every pixel is written below
  if (across_.source != frame.width || across_.output != width) {
    across_ = axis_taps(frame.width, width);
  }
  if (down_.source != frame.height || down_.output != height) {
    down_ = axis_taps(frame.height, height);
  }
  scale_across(frame, width);
  scale_down(frame.height, width, height, out);
}

// Each source row to `width` pixels, as three planes of 16-bit channels (8.8
// fixed point), red and blue weighted together in one 32-bit product.
void SharpScaler::scale_across(const platform::Frame& frame, int width) {
  const AxisTaps& across = across_;
  const size_t plane = size_t(width);
  rows_.resize(plane * 3 * size_t(frame.height));
  uint16_t* const rows = rows_.data();
  for (int y = 0; y < frame.height; ++y) {
    const uint32_t* src = frame.rgb.data() + size_t(y) * size_t(frame.width);
    uint16_t* red = rows + size_t(y) * plane * 3;
    uint16_t* green = red + plane;
    uint16_t* blue = green + plane;
    if (across.most == 2) {
      // Enlarging: always two taps (the second of weight 0 where one does),
      // without a branch.
      for (int x = 0; x < width; ++x) {
        const uint32_t* w = across.weights.data() + 2 * size_t(x);
        const uint32_t p = src[across.first[size_t(x)]];
        const uint32_t q = src[across.first[size_t(x)] + across.step[size_t(x)]];
        const uint32_t rb = (p & 0xff00ff) * w[0] + (q & 0xff00ff) * w[1];
        red[x] = uint16_t(rb >> 16);
        green[x] = uint16_t((p >> 8 & 0xff) * w[0] + (q >> 8 & 0xff) * w[1]);
        blue[x] = uint16_t(rb);
      }
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const uint32_t* w = across.weights.data() + across.offset[size_t(x)];
      const uint32_t* p = src + across.first[size_t(x)];
      uint32_t rb = 0, g = 0;
      for (int i = 0; i < across.count[size_t(x)]; ++i) {
        rb += (p[i] & 0xff00ff) * w[i];
        g += (p[i] >> 8 & 0xff) * w[i];
      }
      red[x] = uint16_t(rb >> 16);
      green[x] = uint16_t(g);
      blue[x] = uint16_t(rb);
    }
  }
}

// The rows scaled across to `height` rows. Enlarging, most output rows lie
// inside one source row and are that row as it is (rounded once, kept in
// `whole`); the others cover two rows and are blended; only a reduction
// covers more.
void SharpScaler::scale_down(int source_height, int width, int height, std::vector<uint32_t>& out) {
  const AxisTaps& down = down_;
  const size_t plane = size_t(width);
  const uint16_t* const rows = rows_.data();
  const size_t channels = plane * 3;
  constexpr int kShift = 2 * kWeightBits;
  constexpr uint32_t kRound = 1u << (kShift - 1);
  const auto pack = [&](uint32_t r, uint32_t g, uint32_t b) {
    return (r + kRound) >> kShift << 16 | (g + kRound) >> kShift << 8 | (b + kRound) >> kShift;
  };
  whole_.resize(plane * size_t(source_height));
  uint32_t* const whole = whole_.data();
  for (int y = 0; y < source_height; ++y) {
    const uint16_t* c = rows + size_t(y) * channels;
    uint32_t* dst = whole + size_t(y) * plane;
    for (size_t x = 0; x < plane; ++x) {
      dst[x] = pack(c[x] * kWeightOne, c[plane + x] * kWeightOne, c[2 * plane + x] * kWeightOne);
    }
  }
  sum_.resize(channels);
  uint32_t* const sum = sum_.data();
  for (int y = 0; y < height; ++y) {
    const uint32_t* w = down.weights.data() + down.offset[size_t(y)];
    const int from = down.first[size_t(y)];
    const int count = down.count[size_t(y)];
    uint32_t* dst = out.data() + size_t(y) * plane;
    if (count == 1) {
      std::copy_n(whole + size_t(from) * plane, plane, dst);
      continue;
    }
    const uint16_t* a = rows + size_t(from) * channels;
    if (count == 2) {
      const uint16_t* b = a + channels;
      for (size_t x = 0; x < plane; ++x) {
        dst[x] = pack(a[x] * w[0] + b[x] * w[1], a[plane + x] * w[0] + b[plane + x] * w[1],
                      a[2 * plane + x] * w[0] + b[2 * plane + x] * w[1]);
      }
      continue;
    }
    std::fill_n(sum, channels, 0);
    for (int i = 0; i < count; ++i) {
      const uint16_t* row = a + size_t(i) * channels;
      for (size_t k = 0; k < channels; ++k) sum[k] += row[k] * w[i];
    }
    for (size_t x = 0; x < plane; ++x) dst[x] = pack(sum[x], sum[plane + x], sum[2 * plane + x]);
  }
}

Placement place_picture(int width, int height, bool whole_multiples) {
  int w = 0, h = 0;
  if (whole_multiples && width >= kPictureWidth && height >= kPictureHeight) {
    const int n = std::min(width / kPictureWidth, height / kPictureHeight);
    w = n * kPictureWidth;
    h = n * kPictureHeight;
  } else {
    w = std::min(width, static_cast<int>(std::lround(height * kDisplayAspect)));
    h = std::min(height, static_cast<int>(std::lround(w / kDisplayAspect)));
  }
  return Placement{(width - w) / 2, (height - h) / 2, w, h};
}

void scale_sharp(const platform::Frame& frame, int width, int height, std::vector<uint32_t>& out) {
  SharpScaler().scale(frame, width, height, out);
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
