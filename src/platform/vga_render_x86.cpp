// The renderer's x86 loops beyond the baseline. Each is compiled for its own
// instruction set by a target attribute and called only when the processor
// reports the unit (vector_level.h).
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#include "platform/vga_render_kernels.h"

namespace zeb4::platform::render_kernels {
namespace {

#define ZEB4_AVX2 __attribute__((target("avx2")))
#define ZEB4_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// For every glyph row byte, its eight dots as all-ones or all-zeros masks,
// left dot (bit 7) first, so that a row is drawn as bg ^ (diff & mask).
struct alignas(32) DotMasks8 {
  uint32_t dots[256][8];
};
const DotMasks8 kDotMasks8 = [] {
  DotMasks8 m{};
  for (int g = 0; g < 256; ++g)
    for (int i = 0; i < 8; ++i) m.dots[g][i] = (g >> (7 - i)) & 1 ? 0xffffffffu : 0u;
  return m;
}();

ZEB4_AVX2 inline void draw_cell_line_avx2(uint32_t* px, __m256i bg, __m256i diff, uint32_t bg1,
                                          uint32_t ninth, uint8_t glyph_row) {
  const __m256i mask =
      _mm256_load_si256(reinterpret_cast<const __m256i*>(kDotMasks8.dots[glyph_row]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(px),
                      _mm256_xor_si256(bg, _mm256_and_si256(diff, mask)));
  px[8] = bg1 ^ (ninth & (0u - (glyph_row & 1u)));
}

}  // namespace

// AVX2: a cell's eight glyph dots in one 256-bit store, the ninth alone.
ZEB4_AVX2 void draw_text_lines_avx2(uint32_t* px, size_t stride, const TextCell* row, int scan,
                                    int lines) {
  for (int column = 0; column < kTextColumnsShown; ++column, px += kCellDots) {
    const TextCell& cell = row[column];
    const __m256i bg = _mm256_set1_epi32(static_cast<int>(cell.bg));
    const __m256i diff = _mm256_set1_epi32(static_cast<int>(cell.diff));
    draw_cell_line_avx2(px, bg, diff, cell.bg, cell.ninth, cell.glyph[scan]);
    if (lines == 2)
      draw_cell_line_avx2(px + stride, bg, diff, cell.bg, cell.ninth, cell.glyph[scan + 1]);
  }
}

// SSE2, the baseline: eight palette loads into the low lanes of vectors,
// joined by unpacks into two 128-bit stores.
void map_palette_sse2(const uint8_t* src, uint32_t* dst, size_t count, const uint32_t* palette) {
  for (size_t i = 0; i < count; i += 8, src += 8, dst += 8) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, src, sizeof bytes);
    __m128i entry[8];
    for (unsigned k = 0; k < 8; ++k)
      entry[k] = _mm_cvtsi32_si128(static_cast<int>(palette[(bytes >> (8 * k)) & 0xff]));
    const __m128i p01 = _mm_unpacklo_epi32(entry[0], entry[1]);
    const __m128i p23 = _mm_unpacklo_epi32(entry[2], entry[3]);
    const __m128i p45 = _mm_unpacklo_epi32(entry[4], entry[5]);
    const __m128i p67 = _mm_unpacklo_epi32(entry[6], entry[7]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi64(p01, p23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_unpacklo_epi64(p45, p67));
  }
}

// Bits 8-15 in one instruction (x86's high-byte registers); the compiler
// spends a copy and a shift on it.
inline uint32_t second_byte(uint64_t x) {
  uint32_t byte;
  asm("movzbl %h1, %0" : "=Q"(byte) : "Q"(x));
  return byte;
}

// Four palette entries inserted straight from memory into one 128-bit
// vector: a load and an insert each, no separate unpacks.
ZEB4_AVX2 inline __m128i four_entries(uint64_t indexes, const uint32_t* palette) {
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(palette[uint8_t(indexes)]));
  v = _mm_insert_epi32(v, static_cast<int>(palette[second_byte(indexes)]), 1);
  indexes >>= 16;
  v = _mm_insert_epi32(v, static_cast<int>(palette[uint8_t(indexes)]), 2);
  return _mm_insert_epi32(v, static_cast<int>(palette[second_byte(indexes)]), 3);
}

ZEB4_AVX2 inline __m256i eight_entries(uint64_t indexes, const uint32_t* palette) {
  return _mm256_setr_m128i(four_entries(indexes, palette), four_entries(indexes >> 32, palette));
}

// AVX2: 16 pixels a step in two 256-bit stores. The loop is bound by the
// palette loads into vector registers (two a cycle on the AMD cores
// measured); what held it back from that was each step waiting for its own
// index bytes, so a step's indexes are read one step ahead. Gathers (twice
// as slow on AMD cores), bit-field extracts, broadcasts joined by blends,
// entries joined in general registers, a quarter of the pixels stored from
// general registers, and reading two steps ahead gave nothing or lost.
ZEB4_AVX2 void map_palette_avx2(const uint8_t* src, uint32_t* dst, size_t count,
                                const uint32_t* palette) {
  constexpr size_t kStep = 16;
  const auto step = [palette](uint32_t* out, uint64_t first, uint64_t second) ZEB4_AVX2 {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), eight_entries(first, palette));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), eight_entries(second, palette));
  };
  uint64_t next[2];
  std::memcpy(next, src, sizeof next);
  for (size_t i = kStep; i < count; i += kStep, dst += kStep) {
    const uint64_t first = next[0];
    const uint64_t second = next[1];
    std::memcpy(next, src + i, sizeof next);
    step(dst, first, second);
  }
  step(dst, next[0], next[1]);
}

// With AVX-512 VBMI the palette is three 256-byte tables, one per colour,
// and 64 pixels are looked up at once with two-table byte permutes. The
// index bytes are first put in the order that the byte and word unpacks
// into 32-bit pixels undo, so that every store holds 16 pixels in order.
ZEB4_AVX512 void map_palette_avx512(const uint8_t* src, uint32_t* dst, size_t count,
                                    const uint32_t* palette) {
  alignas(64) uint8_t colour[3][256];  // blue, green, red
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) colour[c][i] = uint8_t(palette[i] >> (8 * c));
  __m512i lo[3], hi[3];  // entries 0-127 and 128-255, two registers each
  __m512i lo2[3], hi2[3];
  for (int c = 0; c < 3; ++c) {
    lo[c] = _mm512_load_si512(colour[c]);
    lo2[c] = _mm512_load_si512(colour[c] + 64);
    hi[c] = _mm512_load_si512(colour[c] + 128);
    hi2[c] = _mm512_load_si512(colour[c] + 192);
  }
  // Byte 16l + 4q + r of the reordered indices is pixel 16q + 4l + r.
  alignas(64) uint8_t order[64];
  for (int l = 0; l < 4; ++l)
    for (int q = 0; q < 4; ++q)
      for (int r = 0; r < 4; ++r) order[16 * l + 4 * q + r] = uint8_t(16 * q + 4 * l + r);
  const __m512i reorder = _mm512_load_si512(order);
  const __m512i zero = _mm512_setzero_si512();
  for (size_t i = 0; i < count; i += 64, src += 64, dst += 64) {
    const __m512i bytes = _mm512_loadu_si512(src);
    const __m512i index = _mm512_permutex2var_epi8(bytes, reorder, bytes);
    const __mmask64 upper = _mm512_movepi8_mask(index);  // entries 128-255
    __m512i value[3];
    for (int c = 0; c < 3; ++c) {
      value[c] = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(lo[c], index, lo2[c]),
                                        _mm512_permutex2var_epi8(hi[c], index, hi2[c]));
    }
    const __m512i bg_lo = _mm512_unpacklo_epi8(value[0], value[1]);
    const __m512i bg_hi = _mm512_unpackhi_epi8(value[0], value[1]);
    const __m512i r_lo = _mm512_unpacklo_epi8(value[2], zero);
    const __m512i r_hi = _mm512_unpackhi_epi8(value[2], zero);
    _mm512_storeu_si512(dst, _mm512_unpacklo_epi16(bg_lo, r_lo));
    _mm512_storeu_si512(dst + 16, _mm512_unpackhi_epi16(bg_lo, r_lo));
    _mm512_storeu_si512(dst + 32, _mm512_unpacklo_epi16(bg_hi, r_hi));
    _mm512_storeu_si512(dst + 48, _mm512_unpackhi_epi16(bg_hi, r_hi));
  }
}

}  // namespace zeb4::platform::render_kernels

#endif
