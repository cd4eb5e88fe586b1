// The x86 runs. Each function is compiled for its own instruction set by a
// target attribute, so that the rest of the program needs nothing beyond the
// baseline; the mixer calls one only when the processor reports its units.
//
// All of them work alike: they fetch the sample bytes of a group of output
// samples, turn each into its volume table entry by the entry's definition
// (the high byte of the signed byte times the volume: the byte goes into the
// high half of a 16-bit lane and a signed high multiply by the volume gives
// exactly that byte), and add the entries to the output modulo 256.
#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <array>

#include "music/mix_runs.h"

namespace zeb4::music {
namespace {

#define ZEB4_SSSE3 __attribute__((target("ssse3")))
#define ZEB4_AVX2 __attribute__((target("avx2")))
#define ZEB4_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

template <size_t N>
constexpr std::array<uint16_t, N> lane_numbers() {
  std::array<uint16_t, N> a{};
  for (size_t i = 0; i < N; ++i) a[i] = static_cast<uint16_t>(i);
  return a;
}

alignas(64) constexpr std::array<uint16_t, 64> kLanes = lane_numbers<64>();

// Byte 2i of two vectors of 16-bit lanes: the low bytes of 64 lanes.
alignas(64) constexpr std::array<uint8_t, 64> kLowBytes = [] {
  std::array<uint8_t, 64> a{};
  for (size_t i = 0; i < 64; ++i) a[i] = static_cast<uint8_t>(2 * i);
  return a;
}();

// The volume entries of 16 sample bytes.
ZEB4_SSSE3 inline __m128i entries_ssse3(__m128i bytes, __m128i volume) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_mulhi_epi16(_mm_unpacklo_epi8(zero, bytes), volume);
  const __m128i hi = _mm_mulhi_epi16(_mm_unpackhi_epi8(zero, bytes), volume);
  return _mm_packs_epi16(lo, hi);
}

// The same for 32 (each 128-bit half stays in order).
ZEB4_AVX2 inline __m256i entries_avx2(__m256i bytes, __m256i volume) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_mulhi_epi16(_mm256_unpacklo_epi8(zero, bytes), volume);
  const __m256i hi = _mm256_mulhi_epi16(_mm256_unpackhi_epi8(zero, bytes), volume);
  return _mm256_packs_epi16(lo, hi);
}

// Indexes of two groups of 16 output samples into their 32-byte windows, in
// output order: the 16.8 positions of their first samples are at0 and at1,
// `offsets` holds lane * step.
ZEB4_AVX2 inline __m256i window_index_avx2(__m256i offsets, uint32_t at0, uint32_t at1) {
  const __m256i w0 = _mm256_srli_epi16(
      _mm256_add_epi16(offsets, _mm256_set1_epi16(static_cast<short>(at0 & kFractionMax))), 8);
  const __m256i w1 = _mm256_srli_epi16(
      _mm256_add_epi16(offsets, _mm256_set1_epi16(static_cast<short>(at1 & kFractionMax))), 8);
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(w0, w1), 0xd8);
}

// Adds the entries of the bytes that `index` picks out of the windows at p0
// and p1 to 32 output samples, where `keep` is all ones.
ZEB4_AVX2 inline void add_group_avx2(uint8_t* out, const uint8_t* p0, const uint8_t* p1,
                                     __m256i index, __m256i volume, __m256i keep) {
  constexpr int kHalf = 16;
  const __m256i lo = _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1)));
  const __m256i hi =
      _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + kHalf)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + kHalf)));
  const __m256i bytes =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(lo, index), _mm256_shuffle_epi8(hi, index),
                         _mm256_cmpgt_epi8(index, _mm256_set1_epi8(kHalf - 1)));
  __m256i* o = reinterpret_cast<__m256i*>(out);
  const __m256i entries = _mm256_and_si256(entries_avx2(bytes, volume), keep);
  _mm256_storeu_si256(o, _mm256_add_epi8(_mm256_loadu_si256(o), entries));
}

// And for 64.
ZEB4_AVX512 inline __m512i entries_avx512(__m512i bytes, __m512i volume) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lo = _mm512_mulhi_epi16(_mm512_unpacklo_epi8(zero, bytes), volume);
  const __m512i hi = _mm512_mulhi_epi16(_mm512_unpackhi_epi8(zero, bytes), volume);
  return _mm512_packs_epi16(lo, hi);
}

// 32 zeros then 32 ones: the 32 bytes from 32 - k on drop the first k of
// 32 samples and keep the rest.
alignas(64) constexpr std::array<uint8_t, 64> kTailMask = [] {
  std::array<uint8_t, 64> a{};
  for (size_t i = 32; i < 64; ++i) a[i] = 0xff;
  return a;
}();

}  // namespace

// SSSE3: groups of 16 output samples pick their bytes out of a 32-byte
// window with two byte shuffles, one for each half of it (an index with its
// top bit set picks zero). A window that would run past the sample's bytes
// is moved back to end with them.
ZEB4_SSSE3 void add_run_ssse3(uint8_t* out, uint32_t count, const Run& r) {
  constexpr uint32_t kWindow = 32, kGroup = 16;
  if (r.bytes < kWindow || samples_per_window(r.step, kWindow, kGroup) < kGroup) {
    add_run_scalar(out, count, r);
    return;
  }
  const __m128i volume = _mm_set1_epi16(r.volume);
  const __m128i step = _mm_set1_epi16(static_cast<short>(r.step));
  const auto* lanes = reinterpret_cast<const __m128i*>(kLanes.data());
  const __m128i offsets_lo = _mm_mullo_epi16(_mm_load_si128(lanes), step);
  const __m128i offsets_hi = _mm_mullo_epi16(_mm_load_si128(lanes + 1), step);
  const __m128i to_first_half = _mm_set1_epi8(0x70);  // 0-15 to 70h-7Fh, 16-31 to 80h-8Fh
  const __m128i to_second_half = _mm_set1_epi8(-16);  // 0-15 to F0h-FFh, 16-31 to 0-15
  const uint32_t last_window = r.bytes - kWindow;
  uint32_t at = r.at;
  uint32_t done = 0;
  for (; done + kGroup <= count; done += kGroup, at += kGroup * r.step) {
    const uint32_t first = at >> 8;
    const uint32_t start = std::min(first, last_window);
    const __m128i f = _mm_set1_epi16(static_cast<short>(at & kFractionMax));
    __m128i index = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(offsets_lo, f), 8),
                                     _mm_srli_epi16(_mm_add_epi16(offsets_hi, f), 8));
    index = _mm_add_epi8(index, _mm_set1_epi8(static_cast<char>(first - start)));
    const auto* p = reinterpret_cast<const __m128i*>(r.sample + start);
    const __m128i bytes =
        _mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(p), _mm_add_epi8(index, to_first_half)),
                     _mm_shuffle_epi8(_mm_loadu_si128(p + 1), _mm_add_epi8(index, to_second_half)));
    __m128i* o = reinterpret_cast<__m128i*>(out + done);
    _mm_storeu_si128(o, _mm_add_epi8(_mm_loadu_si128(o), entries_ssse3(bytes, volume)));
  }
  finish_run_scalar(out, done, count, r, at);
}

// AVX2: two groups of 16 output samples, one in each 128-bit half, each
// picking its bytes out of a 32-byte window with two byte shuffles. Until
// the windows come near the sample's end they start at the group's first
// byte; from there on a window that would run past the sample's bytes is
// moved back to end with them.
ZEB4_AVX2 void add_run_avx2(uint8_t* out, uint32_t count, const Run& r) {
  constexpr uint32_t kWindow = 32, kHalf = 16, kGroup = 2 * kHalf;
  if (r.bytes < kWindow || samples_per_window(r.step, kWindow, kHalf) < kHalf) {
    add_run_scalar(out, count, r);
    return;
  }
  const __m256i volume = _mm256_set1_epi16(r.volume);
  const __m256i offsets =
      _mm256_mullo_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(kLanes.data())),
                         _mm256_set1_epi16(static_cast<short>(r.step)));
  const uint32_t last_window = r.bytes - kWindow;
  const uint32_t half_step = kHalf * r.step;
  const uint8_t* const sample = r.sample;  // out may alias r: read it once
  const __m256i keep_all = _mm256_set1_epi8(-1);
  uint32_t at = r.at;
  uint32_t done = 0;
  // The groups whose second window starts at or before the last one.
  const uint32_t body_end = (last_window + 1) << 8;  // at + half_step stays below it
  uint32_t groups = 0;
  if (at + half_step < body_end) {
    groups = r.step == 0 ? count / kGroup : (body_end - 1 - at - half_step) / (kGroup * r.step) + 1;
    groups = std::min(groups, count / kGroup);
  }
  for (uint32_t g = 0; g < groups; ++g, done += kGroup, at += 2 * half_step) {
    const uint32_t at1 = at + half_step;
    add_group_avx2(out + done, sample + (at >> 8), sample + (at1 >> 8),
                   window_index_avx2(offsets, at, at1), volume, keep_all);
  }

  // The rest with the windows moved back where they would run past the end.
  for (; done + kGroup <= count; done += kGroup, at += 2 * half_step) {
    const uint32_t at1 = at + half_step;
    const uint32_t start0 = std::min(at >> 8, last_window);
    const uint32_t start1 = std::min(at1 >> 8, last_window);
    const __m256i shift = _mm256_setr_m128i(_mm_set1_epi8(static_cast<char>((at >> 8) - start0)),
                                            _mm_set1_epi8(static_cast<char>((at1 >> 8) - start1)));
    add_group_avx2(out + done, sample + start0, sample + start1,
                   _mm256_add_epi8(window_index_avx2(offsets, at, at1), shift), volume, keep_all);
  }
  // A last part group: the whole group that ends with the run, its first
  // samples (already added) masked out.
  if (done < count && count >= kGroup) {
    const uint32_t back = kGroup - (count - done);
    const uint32_t at0 = at - back * r.step;
    const uint32_t at1 = at0 + half_step;
    const uint32_t start0 = std::min(at0 >> 8, last_window);
    const uint32_t start1 = std::min(at1 >> 8, last_window);
    const __m256i shift = _mm256_setr_m128i(_mm_set1_epi8(static_cast<char>((at0 >> 8) - start0)),
                                            _mm_set1_epi8(static_cast<char>((at1 >> 8) - start1)));
    const __m256i keep =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTailMask.data() + kGroup - back));
    add_group_avx2(out + count - kGroup, sample + start0, sample + start1,
                   _mm256_add_epi8(window_index_avx2(offsets, at0, at1), shift), volume, keep);
    return;
  }
  finish_run_scalar(out, done, count, r, at);
}

// AVX-512 with VBMI: up to 64 output samples a group, their bytes picked out
// of a 128-byte window with one two-table byte permute. The window's loads
// are masked to the bytes the group reads, so nothing else is touched.
ZEB4_AVX512 void add_run_avx512(uint8_t* out, uint32_t count, const Run& r) {
  constexpr uint32_t kWindow = 128, kLanesMax = 64;
  const uint32_t group = samples_per_window(r.step, kWindow, kLanesMax);
  if (group < 8) {
    add_run_scalar(out, count, r);
    return;
  }
  const __m512i volume = _mm512_set1_epi16(r.volume);
  const __m512i step = _mm512_set1_epi16(static_cast<short>(r.step));
  const __m512i offsets_lo = _mm512_mullo_epi16(_mm512_load_si512(kLanes.data()), step);
  const __m512i offsets_hi = _mm512_mullo_epi16(_mm512_load_si512(kLanes.data() + 32), step);
  const __m512i low_bytes = _mm512_load_si512(kLowBytes.data());
  const uint32_t advance = group * r.step;
  constexpr uint64_t kAll = ~uint64_t{0};
  uint32_t at = r.at;
  for (uint32_t done = 0; done < count; done += group, at += advance) {
    const uint32_t k = std::min(group, count - done);
    const uint32_t fraction = at & kFractionMax;
    const __m512i f = _mm512_set1_epi16(static_cast<short>(fraction));
    const __m512i index =
        _mm512_permutex2var_epi8(_mm512_srli_epi16(_mm512_add_epi16(offsets_lo, f), 8), low_bytes,
                                 _mm512_srli_epi16(_mm512_add_epi16(offsets_hi, f), 8));
    const uint32_t window = ((fraction + (k - 1) * r.step) >> 8) + 1;  // bytes read, up to 128
    const uint8_t* p = r.sample + (at >> 8);
    const __m512i lo = _mm512_maskz_loadu_epi8(_bzhi_u64(kAll, window), p);
    const __m512i hi = window > kLanesMax
                           ? _mm512_maskz_loadu_epi8(_bzhi_u64(kAll, window - kLanesMax), p + 64)
                           : _mm512_setzero_si512();
    const __m512i entries = entries_avx512(_mm512_permutex2var_epi8(lo, index, hi), volume);
    const __mmask64 keep = _bzhi_u64(kAll, k);
    const __m512i sum = _mm512_add_epi8(_mm512_maskz_loadu_epi8(keep, out + done), entries);
    _mm512_mask_storeu_epi8(out + done, keep, sum);
  }
}

}  // namespace zeb4::music

#endif
