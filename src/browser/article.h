// The article reader: one article block in text mode under a split-screen
// status line, scrolled scan line by scan line through the CRTC's preset row
// scan and start address; in auto-scroll mode it runs the closing text by
// itself. Keeps the article and its scroll position in the reader record
// (browser_state.h).
#pragma once

#include <array>
#include <cstdint>

#include "browser/browser_state.h"
#include "screen/screen_state.h"

namespace zeb4::browser {

struct Browser;

enum class ReaderMode : uint8_t {
  kReading,     // the reader's keys and mouse scroll; Esc, Enter, Space or a click leave
  kAutoScroll,  // the closing text: scrolls down by itself and leaves at its end
};

inline constexpr uint16_t kLineCompare = 384;    // the status row is scan lines 384..399
inline constexpr uint8_t kRowScanLines = 16;     // scan lines of one text row
inline constexpr uint16_t kPageScanLines = 368;  // 23 rows of 16 scan lines

// The reader's pace: the wait of each pass, which scrolls one scan line
// while a scroll key is down (its make code at port 60h)...
inline constexpr uint32_t kScrollPassWaitUs = 3000;
// ... while a page, Home, End or the mouse runs by itself ...
inline constexpr uint32_t kRunPassWaitUs = 1500;
// ... and, in auto-scroll mode, a second wait each pass.
inline constexpr uint32_t kAutoScrollWaitUs = 3000;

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

// Where an article opens: its top row (kept within the rows the reader can
// scroll to), and whether it waits before fading in.
struct ArticleStart {
  uint16_t top_row = 0;
  screen::Settle settle = screen::Settle::kWait;
};

void show_article(Browser& b, ArticleRef article, ReaderMode mode, ArticleStart start = {});

}  // namespace zeb4::browser
