#include "platform/vga_render.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zeb4::platform {
namespace {

constexpr int kCellDots = 9;
constexpr int kTextColumnsShown = kTextFrameWidth / kCellDots;
constexpr uint32_t kTextCellMask = 0x3fff;  // 16K cells in the 32 KB of text memory
constexpr int kGlyphStride = 32;            // bytes per glyph slot in plane 2
constexpr uint8_t kDacIndexMask = 0x3f;     // palette registers are six bits
constexpr uint8_t kLineGraphicsFirst = 0xc0, kLineGraphicsLast = 0xdf;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kScanLineMask = 0x1f;

// Frames show at 4:3: a 720x400 pixel is 1.35 times as tall as wide.
constexpr double kDisplayAspect = 4.0 / 3.0;

// Four dots at a time: GCC and Clang turn these into SSE or NEON registers.
using Dots4 = uint32_t __attribute__((vector_size(16)));

// For every glyph row byte, its eight dots as all-ones or all-zeros masks,
// left dot (bit 7) first, so a row is drawn as bg ^ ((fg ^ bg) & mask).
// The third vector holds the ninth dot as the eighth would draw it, for
// cells whose ninth dot repeats the eighth.
struct alignas(64) DotMasks {
  Dots4 dots[256][3];
};
const DotMasks kDotMasks = [] {
  DotMasks m{};
  for (int g = 0; g < 256; ++g) {
    for (int i = 0; i < 8; ++i) m.dots[g][i / 4][i % 4] = (g >> (7 - i)) & 1 ? 0xffffffffu : 0u;
    m.dots[g][2][0] = g & 1 ? 0xffffffffu : 0u;
  }
  return m;
}();

uint32_t dac_rgb(const uint8_t* dac, int index) {
  const uint8_t* e = dac + index * 3;
  return uint32_t(dac_to_8bit(e[0])) << 16 | uint32_t(dac_to_8bit(e[1])) << 8 | dac_to_8bit(e[2]);
}

void size_frame(Frame& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.pixel_aspect = kDisplayAspect * height / width;
  out.rgb.resize(size_t(width) * size_t(height));
}

// One cell of a text row, decoded once for all of the row's scan lines.
struct CellColours {
  Dots4 bg4;
  Dots4 diff4;   // fg ^ bg
  Dots4 ninth4;  // diff4 where the ninth dot repeats the eighth, else zero
  const uint8_t* glyph;
};

// One cell's scan line: eight glyph dots and the ninth. `spill` lets the
// ninth dot's vector store run three dots into the next cell, which is drawn
// afterwards; the last cell of a line stores it alone.
template <bool spill>
inline void draw_cell_line(uint32_t* px, const CellColours& cell, uint8_t glyph_row) {
  const Dots4* mask = kDotMasks.dots[glyph_row];
  const Dots4 left = cell.bg4 ^ (cell.diff4 & mask[0]);
  const Dots4 right = cell.bg4 ^ (cell.diff4 & mask[1]);
  const Dots4 ninth = cell.bg4 ^ (cell.ninth4 & mask[2]);
  std::memcpy(px, &left, sizeof left);
  std::memcpy(px + 4, &right, sizeof right);
  if constexpr (spill)
    std::memcpy(px + 8, &ninth, sizeof ninth);
  else
    px[8] = ninth[0];
}

// GCC's vectoriser turns the palette lookups into emulated gathers that run
// at half the speed of plain loads; keep this loop scalar.
#if defined(__GNUC__) && !defined(__clang__)
#define ZEB4_SCALAR_LOOP __attribute__((optimize("no-tree-vectorize")))
#else
#define ZEB4_SCALAR_LOOP
#endif

// Eight indices per load: the loop is bound by the palette loads and the
// stores, not by fetching bytes one at a time. `count` is a multiple of 8.
ZEB4_SCALAR_LOOP void map_through_palette(const uint8_t* src, uint32_t* __restrict dst,
                                          size_t count, const uint32_t* palette) {
  if constexpr (std::endian::native == std::endian::little) {
    for (size_t i = 0; i < count; i += 8, src += 8, dst += 8) {
      uint64_t bytes = 0;
      std::memcpy(&bytes, src, sizeof bytes);
      for (int k = 0; k < 8; ++k) dst[k] = palette[(bytes >> (8 * k)) & 0xff];
    }
  } else {
    for (size_t i = 0; i < count; ++i) dst[i] = palette[src[i]];
  }
}

#if defined(__x86_64__)
#define ZEB4_HAVE_BYTE_PERMUTE 1
// With AVX-512 VBMI the palette is three 256-byte tables, one per colour,
// and 64 pixels are looked up at once with two-table byte permutes. The
// index bytes are first put in the order that the byte and word unpacks
// into 32-bit pixels undo, so that every store holds 16 pixels in order.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void map_through_palette_vbmi(
    const uint8_t* src, uint32_t* dst, size_t count, const uint32_t* palette) {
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

bool has_byte_permute() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
  }();
  return has;
}
#endif

}  // namespace

void render_text(const TextDisplay& d, Frame& out) {
  size_frame(out, kTextFrameWidth, kTextFrameHeight);
  if (d.text_memory == nullptr || d.character_generator == nullptr || d.dac == nullptr) return;

  // The colours of all 256 attributes for this frame: blink either hides the
  // foreground or, with blink off, bit 7 is the background's intensity.
  uint32_t colour[16];
  for (int i = 0; i < 16; ++i) colour[i] = dac_rgb(d.dac, d.attribute_palette[i] & kDacIndexMask);
  const bool blink = d.mode_control & kModeControlBlink;
  uint32_t fg[256], bg[256];
  for (int a = 0; a < 256; ++a) {
    bg[a] = colour[blink ? (a >> 4) & 7 : a >> 4];
    fg[a] = blink && (a & kBlinkBit) && !d.blink_visible ? bg[a] : colour[a & 15];
  }
  // Line graphics: C0h-DFh repeat their eighth dot in the ninth.
  uint32_t ninth[256] = {};
  if (d.mode_control & kModeControlLineGraphics)
    for (int c = kLineGraphicsFirst; c <= kLineGraphicsLast; ++c) ninth[c] = 1;

  const uint8_t* text = d.text_memory;
  auto colours_of = [&](uint8_t c, uint8_t a) {
    CellColours colours;
    colours.bg4 = Dots4{} + bg[a];
    colours.diff4 = Dots4{} + (fg[a] ^ bg[a]);
    colours.ninth4 = ninth[c] ? colours.diff4 : Dots4{};
    colours.glyph = d.character_generator + c * kGlyphStride;
    return colours;
  };
  auto decode = [&](uint32_t address) {
    const uint8_t* cell = text + (address & kTextCellMask) * 2;
    const uint8_t c = cell[0], a = cell[1];
    return colours_of(c, a);
  };

  const int cell_height = (d.max_scan_line & kScanLineMask) + 1;
  const uint32_t cells_per_row = uint32_t(d.offset) * 2;
  int pointer_row = -1, pointer_column = -1;
  if (d.pointer_cell) {
    pointer_row = *d.pointer_cell / kTextColumnsShown;
    pointer_column = *d.pointer_cell % kTextColumnsShown;
  }
  const int cursor_last = d.cursor_end < cell_height ? d.cursor_end : cell_height - 1;

  // The pointer and the cursor go over the finished scan line.
  auto draw_overlays = [&](int y, int scan, uint32_t base) {
    uint32_t* row_px = out.rgb.data() + size_t(y) * kTextFrameWidth;
    // The mouse pointer covers its screen cell, whatever text lies under it.
    uint8_t pointer_attr = 0;
    const bool pointer_here = y / cell_height == pointer_row;
    if (pointer_here) {
      const uint8_t* cell = text + ((base + uint32_t(pointer_column)) & kTextCellMask) * 2;
      const auto value = uint16_t(cell[0] | cell[1] << 8);
      const auto masked = uint16_t((value & d.pointer_screen_mask) ^ d.pointer_cursor_mask);
      pointer_attr = uint8_t(masked >> 8);
      const CellColours colours = colours_of(uint8_t(masked), pointer_attr);
      draw_cell_line<false>(row_px + pointer_column * kCellDots, colours, colours.glyph[scan]);
    }
    // The hardware cursor takes the foreground colour of the cell it is on.
    if (d.cursor_on && scan >= (d.cursor_start & kScanLineMask) && scan <= cursor_last) {
      const uint32_t column = (uint32_t(d.cursor_address) - base) & kTextCellMask;
      if (column < uint32_t(kTextColumnsShown)) {
        uint8_t a = text[((base + column) & kTextCellMask) * 2 + 1];
        if (pointer_here && column == uint32_t(pointer_column)) a = pointer_attr;
        uint32_t* cursor_px = row_px + column * kCellDots;
        for (int i = 0; i < kCellDots; ++i) cursor_px[i] = colour[a & 15];
      }
    }
  };

  CellColours row[kTextColumnsShown];
  uint32_t row_base = ~0u;
  bool row_valid = false;
  for (int y = 0; y < kTextFrameHeight;) {
    // The lower window starts on the line compare's line itself, from
    // address 0 at row scan 0; the upper one from the latched start address
    // and preset row scan. Real adapters begin it one line later, which would
    // cut the last scan line of the magazine's status row (line compare 384
    // of 400 lines): the whole row is shown instead, on purpose.
    const bool lower = y >= d.line_compare;
    const int line = lower ? y - d.line_compare : y + d.preset_row_scan;
    const int scan = line % cell_height;
    const uint32_t base =
        (lower ? 0u : d.start_address) + uint32_t(line / cell_height) * cells_per_row;
    if (!row_valid || base != row_base) {
      for (int column = 0; column < kTextColumnsShown; ++column)
        row[column] = decode(base + uint32_t(column));
      row_base = base;
      row_valid = true;
    }
    uint32_t* px = out.rgb.data() + size_t(y) * kTextFrameWidth;
    constexpr int kLast = kTextColumnsShown - 1;
    // Two scan lines of the same text row share each cell's colours.
    const bool pair =
        y + 1 < kTextFrameHeight && scan + 1 < cell_height && (y + 1 >= d.line_compare) == lower;
    if (pair) {
      for (int column = 0; column < kLast; ++column, px += kCellDots) {
        draw_cell_line<true>(px, row[column], row[column].glyph[scan]);
        draw_cell_line<true>(px + kTextFrameWidth, row[column], row[column].glyph[scan + 1]);
      }
      draw_cell_line<false>(px, row[kLast], row[kLast].glyph[scan]);
      draw_cell_line<false>(px + kTextFrameWidth, row[kLast], row[kLast].glyph[scan + 1]);
      draw_overlays(y, scan, base);
      draw_overlays(y + 1, scan + 1, base);
      y += 2;
    } else {
      for (int column = 0; column < kLast; ++column, px += kCellDots)
        draw_cell_line<true>(px, row[column], row[column].glyph[scan]);
      draw_cell_line<false>(px, row[kLast], row[kLast].glyph[scan]);
      draw_overlays(y, scan, base);
      y += 1;
    }
  }
}

void render_vbe(const VbeDisplay& d, Frame& out) {
  size_frame(out, kVbeFrameWidth, kVbeFrameHeight);
  if (d.video_memory == nullptr || d.dac == nullptr) return;
  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = dac_rgb(d.dac, i);
  constexpr size_t kPixels = size_t(kVbeFrameWidth) * kVbeFrameHeight;  // a multiple of 64
#ifdef ZEB4_HAVE_BYTE_PERMUTE
  if (has_byte_permute()) {
    map_through_palette_vbmi(d.video_memory, out.rgb.data(), kPixels, palette);
    return;
  }
#endif
  map_through_palette(d.video_memory, out.rgb.data(), kPixels, palette);
}

}  // namespace zeb4::platform
