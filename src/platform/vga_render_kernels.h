// The renderer's inner loops, one set per vector unit; every set draws the
// scalar set's bytes. Private to vga_render*.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeb4::platform::render_kernels {

inline constexpr int kCellDots = 9;
inline constexpr int kTextColumnsShown = 80;

// One cell of a text row, decoded once for all of the row's scan lines.
struct TextCell {
  uint32_t bg = 0;
  uint32_t diff = 0;   // fg ^ bg
  uint32_t ninth = 0;  // diff where the ninth dot repeats the eighth, else zero
  const uint8_t* glyph = nullptr;
};

// Draws `lines` (1 or 2) scan lines of a whole text row, from glyph row
// `scan` on, `stride` pixels apart. A line is written whole: the caller
// lays the pointer and the cursor over it afterwards.
using DrawTextLines = void (*)(uint32_t* px, size_t stride, const TextCell* row, int scan,
                               int lines);
// dst[i] = palette[src[i]] for count pixels, a multiple of 64.
using MapPalette = void (*)(const uint8_t* src, uint32_t* dst, size_t count,
                            const uint32_t* palette);

void draw_text_lines_scalar(uint32_t* px, size_t stride, const TextCell* row, int scan, int lines);
void map_palette_scalar(const uint8_t* src, uint32_t* dst, size_t count, const uint32_t* palette);

// Four dots to a vector with the compiler's generic vectors: SSE2 on x86-64,
// NEON on AArch64.
void draw_text_lines_vec4(uint32_t* px, size_t stride, const TextCell* row, int scan, int lines);
void map_palette_pairs(const uint8_t* src, uint32_t* dst, size_t count, const uint32_t* palette);

#if defined(__x86_64__)
void draw_text_lines_avx2(uint32_t* px, size_t stride, const TextCell* row, int scan, int lines);
void map_palette_sse2(const uint8_t* src, uint32_t* dst, size_t count, const uint32_t* palette);
void map_palette_avx2(const uint8_t* src, uint32_t* dst, size_t count, const uint32_t* palette);
void map_palette_avx512(const uint8_t* src, uint32_t* dst, size_t count, const uint32_t* palette);
#endif

}  // namespace zeb4::platform::render_kernels
