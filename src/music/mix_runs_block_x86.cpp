// All channels of a block in one AVX2 pass: each group of 32 output samples
// is summed in a register over the channels and stored once. A group is two
// halves of 16; the position of a half's first sample lives in a 64-bit
// register as its byte's address times 256 plus the 8-bit fraction, so that
// one shift gives the address and the low byte is the fraction. The window
// indexes come from that fraction byte alone: lane i of a half picks byte
// (fraction + i * step) >> 8, which is (i * step) >> 8 plus one where
// fraction + ((i * step) & FFh) carries, one byte compare against a
// threshold tabulated for each step.
#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <utility>

#include "music/mix_runs.h"

namespace zeb4::music {
namespace {

#define ZEB4_AVX2_BMI2 __attribute__((target("avx2,bmi2")))

constexpr uint32_t kHalf = 16, kGroup = 2 * kHalf;
constexpr int kFractionBits = 8;
static_assert(samples_per_window(kMaxNarrowStep, kHalf, kHalf) == kHalf &&
              samples_per_window(kMaxNarrowStep + 1, kHalf, kHalf) < kHalf);

// The window indexes of a step without their carries, and the thresholds
// of the carries: lane i of each half (the same in both) holds
// (i * step) >> 8 and ((i * step) & FFh) ^ 7Fh, the signed byte that the
// half's fraction plus 80h exceeds where fraction + ((i * step) & FFh)
// carries. The bias turns the first half's fraction into the second's.
struct StepVectors {
  std::array<uint8_t, kGroup> whole;
  std::array<uint8_t, kGroup> threshold;
  std::array<uint8_t, kGroup> bias;  // 80h in the first half, (16 step + 80h) & FFh in the second
};

alignas(32) constexpr std::array<StepVectors, kMaxLaneStep + 1> kSteps = [] {
  std::array<StepVectors, kMaxLaneStep + 1> a{};
  for (uint32_t step = 0; step <= kMaxLaneStep; ++step) {
    for (uint32_t i = 0; i < kGroup; ++i) {
      const uint32_t offset = i % kHalf * step;
      a[step].whole[i] = static_cast<uint8_t>(offset >> kFractionBits);
      a[step].threshold[i] = static_cast<uint8_t>((offset & 0xff) ^ 0x7f);
      a[step].bias[i] = static_cast<uint8_t>((i < kHalf ? 0 : kHalf * step) + 0x80);
    }
  }
  return a;
}();

// Per channel, for the whole block.
struct LaneVectors {
  __m256i whole;
  __m256i threshold;
  __m256i bias;
  __m256i volume;  // the volume in each 16-bit lane
};

ZEB4_AVX2_BMI2 LaneVectors lane_vectors(const Lane& lane) {
  const StepVectors& s = kSteps[lane.step];
  return {_mm256_load_si256(reinterpret_cast<const __m256i*>(s.whole.data())),
          _mm256_load_si256(reinterpret_cast<const __m256i*>(s.threshold.data())),
          _mm256_load_si256(reinterpret_cast<const __m256i*>(s.bias.data())),
          _mm256_set1_epi16(static_cast<short>(lane.volume))};
}

// One channel's entries for the group whose halves start at positions a0 and
// a1, added to the group's sum. A narrow lane, at most one byte a sample,
// finds its bytes within 16 of the half's first: one window, one shuffle.
template <bool kNarrow>
ZEB4_AVX2_BMI2 inline void add_lane(__m256i& sum, uint64_t a0, uint64_t a1, const LaneVectors& v,
                                    uint32_t fraction_bits) {
  const auto* p0 = reinterpret_cast<const uint8_t*>(a0 >> fraction_bits);
  const auto* p1 = reinterpret_cast<const uint8_t*>(a1 >> fraction_bits);
  const __m256i lo = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p1),
                                         reinterpret_cast<const __m128i*>(p0));
  const __m256i fraction =
      _mm256_add_epi8(_mm256_broadcastb_epi8(_mm_cvtsi32_si128(static_cast<int>(a0))), v.bias);
  const __m256i index = _mm256_sub_epi8(v.whole, _mm256_cmpgt_epi8(fraction, v.threshold));
  __m256i bytes = _mm256_shuffle_epi8(lo, index);
  if constexpr (!kNarrow) {
    const __m256i hi = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p1 + kHalf),
                                           reinterpret_cast<const __m128i*>(p0 + kHalf));
    bytes = _mm256_blendv_epi8(bytes, _mm256_shuffle_epi8(hi, index),
                               _mm256_cmpgt_epi8(index, _mm256_set1_epi8(kHalf - 1)));
  }
  // The byte in the high half of a 16-bit lane: the high multiply by the
  // volume gives its volume table entry, within -32..31, so that the pack to
  // bytes saturates nothing and the bytes add modulo 256.
  const __m256i zero = _mm256_setzero_si256();
  sum = _mm256_add_epi8(
      sum, _mm256_packs_epi16(_mm256_mulhi_epi16(_mm256_unpacklo_epi8(zero, bytes), v.volume),
                              _mm256_mulhi_epi16(_mm256_unpackhi_epi8(zero, bytes), v.volume)));
}

// The lanes from the first of `lanes` on, the narrow ones first, each with
// its positions (the first samples of a group's two halves) in general
// registers: as one vector they would cost a transfer for every address.
template <int kWide, int kNarrow>
struct Lanes {
  static constexpr bool kThisNarrow = kNarrow > 0;
  LaneVectors v;
  uint64_t a0, a1, advance;
  Lanes<kThisNarrow ? kWide : kWide - 1, kThisNarrow ? kNarrow - 1 : 0> rest;

  // `order` holds the lanes' numbers, the first in its low byte.
  ZEB4_AVX2_BMI2 Lanes(const Lane* lanes, uint32_t order)
      : Lanes(lanes[order & 0xff], lanes, order) {}

  ZEB4_AVX2_BMI2 Lanes(const Lane& lane, const Lane* lanes, uint32_t order)
      : v(lane_vectors(lane)),
        a0((reinterpret_cast<uintptr_t>(lane.bytes) << kFractionBits) + lane.at),
        a1(a0 + kHalf * lane.step),
        advance(kGroup * lane.step),
        rest(lanes, order >> 8) {}

  // Adds the group at the positions and moves them to the next one.
  ZEB4_AVX2_BMI2 inline void add_group(__m256i& sum, uint32_t fraction_bits) {
    add_lane<kThisNarrow>(sum, a0, a1, v, fraction_bits);
    a0 += advance;
    a1 += advance;
    asm("" : "+r"(a0), "+r"(a1));  // left alone, the compiler makes them a vector
    rest.add_group(sum, fraction_bits);
  }

  // Adds the group `back` samples before the positions.
  ZEB4_AVX2_BMI2 inline void add_group_back(__m256i& sum, uint32_t back,
                                            uint32_t fraction_bits) const {
    const uint64_t b = back * (advance / kGroup);
    add_lane<kThisNarrow>(sum, a0 - b, a1 - b, v, fraction_bits);
    rest.add_group_back(sum, back, fraction_bits);
  }
};

template <>
struct Lanes<0, 0> {
  Lanes(const Lane*, uint32_t) {}
  void add_group(__m256i&, uint32_t) {}
  void add_group_back(__m256i&, uint32_t, uint32_t) const {}
};

template <int kWide, int kNarrow>
ZEB4_AVX2_BMI2 void mix_lanes(uint8_t* out, uint32_t count, const Lane* lanes, uint32_t order,
                              uint8_t silence) {
  Lanes<kWide, kNarrow> state(lanes, order);
  // The shift by a count the compiler does not see as constant takes one
  // BMI2 instruction where a constant one takes a copy and a shift.
  uint32_t fraction_bits = kFractionBits;
  asm("" : "+r"(fraction_bits));
  const __m256i start = _mm256_set1_epi8(static_cast<char>(silence));
  uint8_t* const end = out + count / kGroup * kGroup;
  for (uint8_t* o = out; o != end; o += kGroup) {
    __m256i sum = start;
    state.add_group(sum, fraction_bits);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), sum);
  }
  // The group that ends with the block: its first samples, stored already,
  // come out the same again.
  const uint32_t rest = count % kGroup;
  if (rest == 0) return;
  __m256i sum = start;
  state.add_group_back(sum, kGroup - rest, fraction_bits);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - (kGroup - rest)), sum);
}

using MixLanes = void (*)(uint8_t*, uint32_t, const Lane*, uint32_t, uint8_t);

// By the number of lanes and how many of them are narrow.
template <int kLanes, size_t... kNarrow>
constexpr std::array<MixLanes, 5> mixers_of(std::index_sequence<kNarrow...>) {
  return {mix_lanes<kLanes - static_cast<int>(kNarrow), static_cast<int>(kNarrow)>...};
}
constexpr std::array<std::array<MixLanes, 5>, 5> kMixers = {
    std::array<MixLanes, 5>{}, mixers_of<1>(std::make_index_sequence<2>{}),
    mixers_of<2>(std::make_index_sequence<3>{}), mixers_of<3>(std::make_index_sequence<4>{}),
    mixers_of<4>(std::make_index_sequence<5>{})};

}  // namespace

void mix_lanes_avx2(uint8_t* out, uint32_t count, const Lane* lanes, unsigned taken,
                    unsigned narrow, uint8_t silence) {
  // For each set of lanes taken and of narrow ones among them (bit c for
  // lane c): the pass for their numbers, and the order it takes them in,
  // narrow ones first.
  struct Order {
    MixLanes mix = nullptr;
    uint32_t lanes = 0;
  };
  static constexpr auto kOrders = [] {
    std::array<Order, 256> a{};
    for (unsigned t = 0; t < 16; ++t) {
      for (unsigned w = 0; w < 16; ++w) {
        Order& o = a[t << 4 | w];
        unsigned lanes_in = 0;
        for (unsigned c = 0; c < 4; ++c)
          if ((t & w) >> c & 1) o.lanes |= c << 8 * lanes_in++;
        const unsigned narrow_in = lanes_in;
        for (unsigned c = 0; c < 4; ++c)
          if ((t & ~w) >> c & 1) o.lanes |= c << 8 * lanes_in++;
        o.mix = kMixers[lanes_in][narrow_in];
      }
    }
    return a;
  }();
  const Order& o = kOrders[(taken & 0xf) << 4 | (narrow & 0xf)];
  o.mix(out, count, lanes, o.lanes, silence);
}

}  // namespace zeb4::music

#endif
