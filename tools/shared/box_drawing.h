// Code page 437's box-drawing characters (B3h-DAh) as lines: which arms each
// one has, single or double, and how to draw it from a font's own single
// lines. Many console fonts give a double-line character the glyph of its
// single-line twin; the importers use this to tell and to draw it properly.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zeb4::box_drawing {

inline constexpr uint8_t kFirst = 0xB3, kLast = 0xDA;

// 0: no arm, 1: single line, 2: double line.
struct Arms {
  uint8_t up, down, left, right;
  int doubles() const { return (up == 2) + (down == 2) + (left == 2) + (right == 2); }
};

// Code kFirst + n is entry n.
inline constexpr std::array<Arms, kLast - kFirst + 1> kArms = {{
    {1, 1, 0, 0},  // B3 │
    {1, 1, 1, 0},  // B4 ┤
    {1, 1, 2, 0},  // B5 ╡
    {2, 2, 1, 0},  // B6 ╢
    {0, 2, 1, 0},  // B7 ╖
    {0, 1, 2, 0},  // B8 ╕
    {2, 2, 2, 0},  // B9 ╣
    {2, 2, 0, 0},  // BA ║
    {0, 2, 2, 0},  // BB ╗
    {2, 0, 2, 0},  // BC ╝
    {2, 0, 1, 0},  // BD ╜
    {1, 0, 2, 0},  // BE ╛
    {0, 1, 1, 0},  // BF ┐
    {1, 0, 0, 1},  // C0 └
    {1, 0, 1, 1},  // C1 ┴
    {0, 1, 1, 1},  // C2 ┬
    {1, 1, 0, 1},  // C3 ├
    {0, 0, 1, 1},  // C4 ─
    {1, 1, 1, 1},  // C5 ┼
    {1, 1, 0, 2},  // C6 ╞
    {2, 2, 0, 1},  // C7 ╟
    {2, 0, 0, 2},  // C8 ╚
    {0, 2, 0, 2},  // C9 ╔
    {2, 0, 2, 2},  // CA ╩
    {0, 2, 2, 2},  // CB ╦
    {2, 2, 0, 2},  // CC ╠
    {0, 0, 2, 2},  // CD ═
    {2, 2, 2, 2},  // CE ╬
    {1, 0, 2, 2},  // CF ╧
    {2, 0, 1, 1},  // D0 ╨
    {0, 1, 2, 2},  // D1 ╤
    {0, 2, 1, 1},  // D2 ╥
    {2, 0, 0, 1},  // D3 ╙
    {1, 0, 0, 2},  // D4 ╘
    {0, 1, 0, 2},  // D5 ╒
    {0, 2, 0, 1},  // D6 ╓
    {2, 2, 1, 1},  // D7 ╫
    {1, 1, 2, 2},  // D8 ╪
    {1, 0, 1, 0},  // D9 ┘
    {0, 1, 0, 1},  // DA ┌
}};

inline constexpr bool is_box_drawing(unsigned code) {
  return code >= kFirst && code <= kLast;
}
inline constexpr Arms arms_of(unsigned code) {
  return kArms[code - kFirst];
}

inline constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3;
inline constexpr uint8_t kDoubleHorizontal = 0xCD, kDoubleVertical = 0xBA;

// A run of pixel rows or columns: first, count.
struct Band {
  int first = 0, count = 0;
  int last() const { return first + count - 1; }
};

// Where a font's lines lie: the rows of its horizontal lines, single and
// double, and the columns of its vertical lines (column 0 is bit 7).
struct Lines {
  Band row, column;  // single
  Band top, bottom;  // the two of a double horizontal line
  Band left, right;  // the two of a double vertical line
};

namespace detail {

// The runs of set entries, in order.
inline std::vector<Band> runs_of(const std::vector<bool>& on) {
  std::vector<Band> runs;
  for (int i = 0; i < static_cast<int>(on.size()); ++i) {
    if (!on[static_cast<size_t>(i)]) continue;
    if (runs.empty() || runs.back().last() != i - 1) runs.push_back({i, 0});
    ++runs.back().count;
  }
  return runs;
}

// The rows a horizontal line's glyph fills (every other row blank), and the
// columns a vertical line's glyph fills (the same on every row).
inline std::optional<std::vector<Band>> rows_of(const uint8_t* glyph, int height) {
  std::vector<bool> on(static_cast<size_t>(height));
  for (int r = 0; r < height; ++r) {
    if (glyph[r] != 0 && glyph[r] != 0xFF) return std::nullopt;
    on[static_cast<size_t>(r)] = glyph[r] == 0xFF;
  }
  return runs_of(on);
}
inline std::optional<std::vector<Band>> columns_of(const uint8_t* glyph, int height) {
  for (int r = 0; r < height; ++r) {
    if (glyph[r] != glyph[0]) return std::nullopt;
  }
  std::vector<bool> on(8);
  for (int c = 0; c < 8; ++c) on[static_cast<size_t>(c)] = (glyph[0] >> (7 - c)) & 1;
  return runs_of(on);
}

// A font's own double line if it has one; else two copies of the single
// line, one pixel apart, around it.
inline std::optional<std::pair<Band, Band>> pair_of(const uint8_t* double_glyph, Band single,
                                                    bool rows, int height) {
  if (double_glyph != nullptr) {
    const auto runs = rows ? rows_of(double_glyph, height) : columns_of(double_glyph, height);
    if (runs && runs->size() == 2) return std::pair{(*runs)[0], (*runs)[1]};
  }
  const Band first{single.first - (single.count + 1) / 2, single.count};
  const Band second{first.first + single.count + 1, single.count};
  if (first.first < 0 || second.last() >= (rows ? height : 8)) return std::nullopt;
  return std::pair{first, second};
}

}  // namespace detail

// The lines of a font from its single horizontal (C4h) and vertical (B3h)
// glyphs and, when it has them, its double ones (CDh, BAh; else nullptr),
// `height` rows each; nullopt unless every line is one clean band.
inline std::optional<Lines> find_lines(const uint8_t* horizontal, const uint8_t* vertical,
                                       const uint8_t* double_horizontal,
                                       const uint8_t* double_vertical, int height) {
  const auto rows = detail::rows_of(horizontal, height);
  const auto columns = detail::columns_of(vertical, height);
  if (!rows || rows->size() != 1 || !columns || columns->size() != 1) return std::nullopt;
  const Band row = rows->front(), column = columns->front();
  const auto across = detail::pair_of(double_horizontal, row, true, height);
  const auto down = detail::pair_of(double_vertical, column, false, height);
  if (!across || !down) return std::nullopt;
  return Lines{row, column, across->first, across->second, down->first, down->second};
}

// The glyph of a box-drawing code, `height` rows, drawn with the font's own
// line positions: double lines are two lines around the single one, and
// where lines meet they join the way the adapter's own fonts draw them.
inline std::vector<uint8_t> draw(unsigned code, const Lines& lines, int height) {
  std::vector<uint8_t> glyph(static_cast<size_t>(height), 0);
  const Arms a = arms_of(code);
  const int h = std::max(a.left, a.right), v = std::max(a.up, a.down);
  const int right_edge = 7, bottom_edge = height - 1;
  const auto across = [&](Band rows, int x0, int x1) {
    uint8_t bits = 0;
    for (int x = x0; x <= x1; ++x) bits = static_cast<uint8_t>(bits | 0x80 >> x);
    for (int r = rows.first; r <= rows.last(); ++r) glyph[static_cast<size_t>(r)] |= bits;
  };
  const auto down = [&](Band columns, int y0, int y1) {
    uint8_t bits = 0;
    for (int x = columns.first; x <= columns.last(); ++x)
      bits = static_cast<uint8_t>(bits | 0x80 >> x);
    for (int r = y0; r <= y1; ++r) glyph[static_cast<size_t>(r)] |= bits;
  };
  const auto [row, column, top, bottom, left, right] = lines;
  // The outermost lines of the crossing structure, for arms that stop there.
  const Band upper = h == 2 ? top : row, lower = h == 2 ? bottom : row;
  const Band leftmost = v == 2 ? left : column, rightmost = v == 2 ? right : column;

  if (h == 1) {
    // A single line stops at the near one of a double line running straight
    // through, else at the far one; with both arms it crosses.
    const bool through = v == 2 && a.up && a.down;
    if (a.left && a.right) {
      across(row, 0, right_edge);
    } else if (a.left) {
      across(row, 0, through ? left.last() : rightmost.last());
    } else if (a.right) {
      across(row, through ? right.first : leftmost.first, right_edge);
    }
  } else if (h == 2 && v < 2) {
    for (const Band line : {top, bottom})
      across(line, a.left ? 0 : column.first, a.right ? right_edge : column.last());
  } else if (h == 2) {
    // Double meets double: each line turns the corner of its own quadrant.
    for (const auto& [line, cut] : {std::pair{top, a.up != 0}, std::pair{bottom, a.down != 0}}) {
      if (a.left) across(line, 0, cut ? left.last() : right.last());
      if (a.right) across(line, cut ? right.first : left.first, right_edge);
    }
  }

  if (v == 1) {
    const bool through = h == 2 && a.left && a.right;
    if (a.up && a.down) {
      down(column, 0, bottom_edge);
    } else if (a.up) {
      down(column, 0, through ? top.last() : lower.last());
    } else if (a.down) {
      down(column, through ? bottom.first : upper.first, bottom_edge);
    }
  } else if (v == 2 && h < 2) {
    for (const Band line : {left, right})
      down(line, a.up ? 0 : row.first, a.down ? bottom_edge : row.last());
  } else if (v == 2) {
    for (const auto& [line, cut] : {std::pair{left, a.left != 0}, std::pair{right, a.right != 0}}) {
      if (a.up) down(line, 0, cut ? top.last() : bottom.last());
      if (a.down) down(line, cut ? bottom.first : top.first, bottom_edge);
    }
  }
  return glyph;
}

// Codes whose glyph is a stand-in: the font gives the same glyph to a
// box-drawing code with fewer double lines (═ drawn as ─, ╔ as ┌). `glyph_of`
// gives each code's glyph number in the font, or nullopt.
template <typename GlyphOf>
std::array<bool, 256> stand_ins(GlyphOf glyph_of) {
  std::array<bool, 256> result{};
  for (unsigned code = kFirst; code <= kLast; ++code) {
    const auto glyph = glyph_of(code);
    if (!glyph) continue;
    for (unsigned other = kFirst; other <= kLast; ++other) {
      if (other != code && glyph_of(other) == glyph &&
          arms_of(other).doubles() < arms_of(code).doubles())
        result[code] = true;
    }
  }
  return result;
}

}  // namespace zeb4::box_drawing
