// The article reader: one article block in text mode under a split-screen
// status line, scrolled scan line by scan line through the CRTC's preset row
// scan and start address; in auto-scroll mode it runs the closing text by
// itself. Owns the reader record; callers set the article offset and length
// and the auto-scroll flag before show_article.
#pragma once

#include <array>
#include <cstdint>

namespace zeb4::control {
struct Magazine;
}

namespace zeb4::browser {

inline constexpr uint8_t kScrollDown = 0x50;  // the scan codes of Down and Up
inline constexpr uint8_t kScrollUp = 0x48;
inline constexpr uint16_t kRunToTop = 0xffff;    // pending scroll of Home
inline constexpr uint16_t kRunToEnd = 0xfffe;    // pending scroll of End
inline constexpr uint16_t kLineCompare = 384;    // the status row is scan lines 384..399
inline constexpr uint16_t kPageScanLines = 368;  // 23 rows of 16 scan lines
inline constexpr uint8_t kStartRowScan = 2;

struct Reader {
  uint32_t article_offset = 0;  // input
  uint32_t article_length = 0;  // input; rows = length / 160
  uint16_t auto_scroll = 0;     // input: 1 closing-text mode; 0 when the reader returns
  uint16_t top_article_row = 0;
  uint8_t row_scan = kStartRowScan;
  uint16_t pending_scroll = 0;   // scan lines to go, or kRunToTop / kRunToEnd
  uint8_t scroll_direction = 0;  // kScrollDown, kScrollUp or 0
};

struct Cell {
  uint8_t character;
  uint8_t attribute;
};
// Row 0 of text memory while an article is read.
extern const std::array<Cell, 80> kStatusLine;
// The position marker; its middle cell, the asterisk, marks the position.
extern const std::array<Cell, 5> kPositionMarker;
inline constexpr uint8_t kTrackFirst = 4, kTrackLast = 74;

// Column of the marker's first cell for the reader's position (2..72).
uint16_t marker_column(const Reader& r);
// Display start address in cells for a top article row.
uint16_t start_address(uint16_t top_article_row);

void show_article(control::Magazine& m);

}  // namespace zeb4::browser
