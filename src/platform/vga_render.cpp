#include "platform/vga_render.h"

#include <bit>
#include <cstring>

#include "platform/vga_render_kernels.h"

namespace zeb4::platform {
namespace {

using namespace render_kernels;

constexpr uint32_t kTextCellMask = 0x3fff;  // 16K cells in the 32 KB of text memory
constexpr int kGlyphStride = 32;            // bytes per glyph slot in plane 2
constexpr uint8_t kDacIndexMask = 0x3f;     // palette registers are six bits
constexpr uint8_t kLineGraphicsFirst = 0xc0, kLineGraphicsLast = 0xdf;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kScanLineMask = 0x1f;
static_assert(kTextColumnsShown * kCellDots == kTextFrameWidth);

// Frames show at 4:3: a 720x400 pixel is 1.35 times as tall as wide.
constexpr double kDisplayAspect = 4.0 / 3.0;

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

// One cell's scan line, dot by dot: the reference, and the overlays.
void draw_cell_line(uint32_t* px, const TextCell& cell, uint8_t glyph_row) {
  for (int i = 0; i < 8; ++i) px[i] = cell.bg ^ (cell.diff & (0u - ((glyph_row >> (7 - i)) & 1u)));
  px[8] = cell.bg ^ (cell.ninth & (0u - (glyph_row & 1u)));
}

// The loops of each level; a level without loops of its own takes those of
// the level below it.
struct RenderPass {
  VectorLevel level;
  DrawTextLines draw_text_lines;
  MapPalette map_palette;
};

// Best first; the scalar pass, the reference, last.
constexpr RenderPass kPasses[] = {
#if defined(__x86_64__)
    {VectorLevel::kAvx512, draw_text_lines_avx2, map_palette_avx512},
    {VectorLevel::kAvx2, draw_text_lines_avx2, map_palette_avx2},
    {VectorLevel::kSse2, draw_text_lines_vec4, map_palette_sse2},
#endif
#if defined(__aarch64__)
    {VectorLevel::kNeon, draw_text_lines_vec4, map_palette_pairs},
#endif
    {VectorLevel::kScalar, draw_text_lines_scalar, map_palette_scalar},
};

// The best pass at or below `level` that this processor runs.
const RenderPass& pass_for(VectorLevel level) {
  for (const RenderPass& p : kPasses)
    if (p.level <= level && processor_runs(p.level)) return p;
  return kPasses[std::size(kPasses) - 1];
}

}  // namespace

namespace render_kernels {

void draw_text_lines_scalar(uint32_t* px, size_t stride, const TextCell* row, int scan, int lines) {
  for (int l = 0; l < lines; ++l, px += stride)
    for (int column = 0; column < kTextColumnsShown; ++column)
      draw_cell_line(px + column * kCellDots, row[column], row[column].glyph[scan + l]);
}

void map_palette_scalar(const uint8_t* src, uint32_t* dst, size_t count, const uint32_t* palette) {
  for (size_t i = 0; i < count; ++i) dst[i] = palette[src[i]];
}

namespace {

// Four dots at a time: GCC and Clang turn these into SSE or NEON registers.
using Dots4 = uint32_t __attribute__((vector_size(16)));

// For every glyph row byte, its eight dots as all-ones or all-zeros masks,
// left dot (bit 7) first; the third vector holds the ninth dot as the eighth
// would draw it, for cells whose ninth dot repeats the eighth.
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

// `spill` lets the ninth dot's vector store run three dots into the next
// cell, which is drawn afterwards; the last cell of a line stores it alone.
template <bool spill>
inline void draw_cell_line_vec4(uint32_t* px, Dots4 bg, Dots4 diff, Dots4 ninth,
                                uint8_t glyph_row) {
  const Dots4* mask = kDotMasks.dots[glyph_row];
  const Dots4 left = bg ^ (diff & mask[0]);
  const Dots4 right = bg ^ (diff & mask[1]);
  const Dots4 last = bg ^ (ninth & mask[2]);
  std::memcpy(px, &left, sizeof left);
  std::memcpy(px + 4, &right, sizeof right);
  if constexpr (spill)
    std::memcpy(px + 8, &last, sizeof last);
  else
    px[8] = last[0];
}

template <bool spill>
inline void draw_cell_lines_vec4(uint32_t* px, size_t stride, const TextCell& cell, int scan,
                                 int lines) {
  const Dots4 bg = Dots4{} + cell.bg, diff = Dots4{} + cell.diff, ninth = Dots4{} + cell.ninth;
  draw_cell_line_vec4<spill>(px, bg, diff, ninth, cell.glyph[scan]);
  if (lines == 2) draw_cell_line_vec4<spill>(px + stride, bg, diff, ninth, cell.glyph[scan + 1]);
}

}  // namespace

void draw_text_lines_vec4(uint32_t* px, size_t stride, const TextCell* row, int scan, int lines) {
  constexpr int kLast = kTextColumnsShown - 1;
  for (int column = 0; column < kLast; ++column, px += kCellDots)
    draw_cell_lines_vec4<true>(px, stride, row[column], scan, lines);
  draw_cell_lines_vec4<false>(px, stride, row[kLast], scan, lines);
}

// GCC's vectoriser turns the palette lookups into emulated gathers that run
// at half the speed of plain loads; keep this loop scalar.
#if defined(__GNUC__) && !defined(__clang__)
#define ZEB4_SCALAR_LOOP __attribute__((optimize("no-tree-vectorize")))
#else
#define ZEB4_SCALAR_LOOP
#endif

// Eight indices a load and two pixels a store: the loop is bound by the
// palette loads and the stores, not by fetching bytes one at a time.
ZEB4_SCALAR_LOOP void map_palette_pairs(const uint8_t* src, uint32_t* __restrict dst, size_t count,
                                        const uint32_t* palette) {
  if constexpr (std::endian::native == std::endian::little) {
    for (size_t i = 0; i < count; i += 8, src += 8, dst += 8) {
      uint64_t bytes = 0;
      std::memcpy(&bytes, src, sizeof bytes);
      for (int k = 0; k < 8; k += 2) {
        const uint64_t two = palette[(bytes >> (8 * k)) & 0xff] |
                             uint64_t{palette[(bytes >> (8 * k + 8)) & 0xff]} << 32;
        std::memcpy(dst + k, &two, sizeof two);
      }
    }
  } else {
    map_palette_scalar(src, dst, count, palette);
  }
}

}  // namespace render_kernels

VectorLevel render_level() {
  return pass_for(vector_level()).level;
}

namespace {

// The colours of all 256 attributes for one frame, and which characters
// repeat their eighth dot in the ninth.
struct TextColours {
  uint32_t colour[16];
  uint32_t fg[256], bg[256];
  bool ninth[256] = {};
};

TextColours text_colours(const TextDisplay& d) {
  TextColours t;
  for (int i = 0; i < 16; ++i) t.colour[i] = dac_rgb(d.dac, d.attribute_palette[i] & kDacIndexMask);
  // Blink either hides the foreground or, with blink off, bit 7 is the
  // background's intensity.
  const bool blink = d.mode_control & kModeControlBlink;
  for (int a = 0; a < 256; ++a) {
    t.bg[a] = t.colour[blink ? (a >> 4) & 7 : a >> 4];
    t.fg[a] = blink && (a & kBlinkBit) && !d.blink_visible ? t.bg[a] : t.colour[a & 15];
  }
  // Line graphics: C0h-DFh repeat their eighth dot in the ninth.
  if (d.mode_control & kModeControlLineGraphics)
    for (int c = kLineGraphicsFirst; c <= kLineGraphicsLast; ++c) t.ninth[c] = true;
  return t;
}

TextCell cell_colours(const TextDisplay& d, const TextColours& t, uint8_t c, uint8_t a) {
  TextCell cell;
  cell.bg = t.bg[a];
  cell.diff = t.fg[a] ^ t.bg[a];
  cell.ninth = t.ninth[c] ? cell.diff : 0u;
  cell.glyph = d.character_generator + c * kGlyphStride;
  return cell;
}

// Where the mouse pointer's cell and the cursor's last scan line are.
struct TextOverlays {
  int cell_height = 16;
  int pointer_row = -1, pointer_column = -1;
  int cursor_last = 0;
};

// The pointer and the cursor, over the finished scan line `y` (row scan
// `scan` of the text row at address `base`).
void draw_overlays(const TextDisplay& d, const TextColours& t, const TextOverlays& o,
                   uint32_t* row_px, int y, int scan, uint32_t base) {
  const uint8_t* text = d.text_memory;
  // The mouse pointer covers its screen cell, whatever text lies under it.
  uint8_t pointer_attr = 0;
  const bool pointer_here = y / o.cell_height == o.pointer_row;
  if (pointer_here) {
    const uint8_t* cell = text + ((base + uint32_t(o.pointer_column)) & kTextCellMask) * 2;
    const auto value = uint16_t(cell[0] | cell[1] << 8);
    const auto masked = uint16_t((value & d.pointer_screen_mask) ^ d.pointer_cursor_mask);
    pointer_attr = uint8_t(masked >> 8);
    const TextCell colours = cell_colours(d, t, uint8_t(masked), pointer_attr);
    draw_cell_line(row_px + o.pointer_column * kCellDots, colours, colours.glyph[scan]);
  }
  // The hardware cursor takes the foreground colour of the cell it is on.
  if (d.cursor_on && scan >= (d.cursor_start & kScanLineMask) && scan <= o.cursor_last) {
    const uint32_t column = (uint32_t(d.cursor_address) - base) & kTextCellMask;
    if (column < uint32_t(kTextColumnsShown)) {
      uint8_t a = text[((base + column) & kTextCellMask) * 2 + 1];
      if (pointer_here && column == uint32_t(o.pointer_column)) a = pointer_attr;
      uint32_t* cursor_px = row_px + column * kCellDots;
      for (int i = 0; i < kCellDots; ++i) cursor_px[i] = t.colour[a & 15];
    }
  }
}

}  // namespace

void render_text(const TextDisplay& d, Frame& out, VectorLevel level) {
  size_frame(out, kTextFrameWidth, kTextFrameHeight);
  if (d.text_memory == nullptr || d.character_generator == nullptr || d.dac == nullptr) return;
  const DrawTextLines draw_text_lines = pass_for(level).draw_text_lines;
  const TextColours colours = text_colours(d);

  TextOverlays overlays;
  overlays.cell_height = (d.max_scan_line & kScanLineMask) + 1;
  const int cell_height = overlays.cell_height;
  if (d.pointer_cell) {
    overlays.pointer_row = *d.pointer_cell / kTextColumnsShown;
    overlays.pointer_column = *d.pointer_cell % kTextColumnsShown;
  }
  overlays.cursor_last = d.cursor_end < cell_height ? d.cursor_end : cell_height - 1;
  const uint32_t cells_per_row = uint32_t(d.offset) * 2;

  TextCell row[kTextColumnsShown];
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
      for (int column = 0; column < kTextColumnsShown; ++column) {
        const uint8_t* cell = d.text_memory + ((base + uint32_t(column)) & kTextCellMask) * 2;
        row[column] = cell_colours(d, colours, cell[0], cell[1]);
      }
      row_base = base;
      row_valid = true;
    }
    // Two scan lines of the same text row share each cell's colours.
    const bool pair =
        y + 1 < kTextFrameHeight && scan + 1 < cell_height && (y + 1 >= d.line_compare) == lower;
    const int lines = pair ? 2 : 1;
    uint32_t* px = out.rgb.data() + size_t(y) * kTextFrameWidth;
    draw_text_lines(px, kTextFrameWidth, row, scan, lines);
    for (int l = 0; l < lines; ++l)
      draw_overlays(d, colours, overlays, px + size_t(l) * kTextFrameWidth, y + l, scan + l, base);
    y += lines;
  }
}

void render_vbe(const VbeDisplay& d, Frame& out, VectorLevel level) {
  size_frame(out, kVbeFrameWidth, kVbeFrameHeight);
  if (d.video_memory == nullptr || d.dac == nullptr) return;
  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = dac_rgb(d.dac, i);
  constexpr size_t kPixels = size_t(kVbeFrameWidth) * kVbeFrameHeight;
  static_assert(kPixels % 64 == 0);
  pass_for(level).map_palette(d.video_memory, out.rgb.data(), kPixels, palette);
}

void render_text(const TextDisplay& display, Frame& out) {
  render_text(display, out, vector_level());
}

void render_vbe(const VbeDisplay& display, Frame& out) {
  render_vbe(display, out, vector_level());
}

}  // namespace zeb4::platform
