#include "browser/article.h"

#include <algorithm>

#include "browser/browser.h"
#include "control/catalogue.h"
#include "platform/machine.h"
#include "platform/scan_codes.h"
#include "screen/container_reader.h"
#include "screen/fades.h"
#include "screen/text_mode.h"
#include "screen/vga_ports.h"

namespace zeb4::browser {

namespace scan = platform::scan;

const std::array<Cell, 80> kStatusLine = [] {
  std::array<Cell, 80> line{};
  line[0] = {0xfa, 0x01};
  line[1] = {0xf9, 0x09};
  line[2] = {0xfe, 0x03};
  line[3] = {0x5b, 0x0b};
  for (int c = kTrackFirst; c <= kTrackLast; ++c) line[size_t(c)] = {0xc4, 0x08};
  line[75] = {0x5d, 0x0b};
  line[76] = {0xfe, 0x03};
  line[77] = {0xf9, 0x09};
  line[78] = {0xfa, 0x01};
  line[79] = {0x20, 0x00};
  return line;
}();

const std::array<Cell, 5> kPositionMarker = {
    {{0xcd, 0x07}, {0x29, 0x0f}, {0x2a, 0x0f}, {0x28, 0x0f}, {0xcd, 0x07}}};

namespace {

constexpr uint16_t kBlankIntervalsPerRow = 16;
constexpr uint16_t kArticleAreaRows = 24;
constexpr uint32_t kStartAddressWrap = 28'000;  // bytes of text memory the start address cycles
constexpr uint16_t kFirstArticleCell = 80;      // text memory row 1
constexpr uint16_t kLeftButtonAlone = 1;
constexpr uint16_t kMarkerAtStart = 2, kMarkerAtEnd = 72;  // first marker cell's column

enum class Pass { kGoOn, kLeave };

int rows(const Reader& r) {
  return int(r.article.length / control::kRowBytes);
}

void wait_vertical_retrace_clear(platform::Machine& pc) {
  while (pc.in8(screen::kInputStatus) & screen::kStatusVerticalRetrace) {
  }
}

void wait_blank_intervals(platform::Machine& pc, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    while (pc.in8(screen::kInputStatus) & screen::kStatusDisplayBlank) {
    }
    while (!(pc.in8(screen::kInputStatus) & screen::kStatusDisplayBlank)) {
    }
  }
}

void write_start_address(platform::Machine& pc, uint16_t address) {
  screen::crtc_write(pc, screen::kCrtcStartAddressHigh, uint8_t(address >> 8));
  screen::crtc_write(pc, screen::kCrtcStartAddressLow, uint8_t(address));
}

// Inside a character row only the preset row scan moves; across a row
// boundary it is written together with the start address after 16 blanking
// intervals, so both land in the same frame.
void move_to_row(Browser& b) {
  auto& pc = b.pc;
  wait_blank_intervals(pc, kBlankIntervalsPerRow);
  screen::crtc_write(pc, screen::kCrtcPresetRowScan, b.reader.row_scan);
  write_start_address(pc, start_address(b.reader.top_article_row));
}

void move_within_row(Browser& b) {
  wait_vertical_retrace_clear(b.pc);
  screen::crtc_write(b.pc, screen::kCrtcPresetRowScan, b.reader.row_scan);
}

Pass scroll_down(Browser& b, ReaderMode mode) {
  Reader& r = b.reader;
  if (r.pending_scroll == 0) {
    r.scroll_direction = 0;
  } else if (r.pending_scroll != kRunToEnd) {
    --r.pending_scroll;
  }
  if (int(r.top_article_row) > rows(r) - kArticleAreaRows) {
    return mode == ReaderMode::kAutoScroll ? Pass::kLeave : Pass::kGoOn;  // the end
  }
  ++r.row_scan;
  if (r.row_scan != kRowScanLines) {
    move_within_row(b);
    return Pass::kGoOn;
  }
  r.row_scan = 0;
  ++r.top_article_row;
  move_to_row(b);
  return Pass::kGoOn;
}

Pass scroll_up(Browser& b) {
  Reader& r = b.reader;
  if (r.pending_scroll == 0) {
    r.scroll_direction = 0;
  } else if (r.pending_scroll != kRunToTop) {
    --r.pending_scroll;
  }
  if (r.row_scan != 0) {
    --r.row_scan;
    move_within_row(b);
    return Pass::kGoOn;
  }
  if (r.top_article_row == 0) return Pass::kGoOn;  // the top; the row scan stays 0
  r.row_scan = kRowScanLines - 1;
  --r.top_article_row;
  move_to_row(b);
  return Pass::kGoOn;
}

void copy_status_line(Browser& b) {
  for (uint16_t c = 0; c < kStatusLine.size(); ++c) {
    uint8_t* cell = screen::text_cell(b.pc, c);
    cell[0] = kStatusLine[c].character;
    cell[1] = kStatusLine[c].attribute;
  }
}

void draw_position_marker(Browser& b) {
  const uint16_t first = marker_column(b.reader);
  for (uint16_t i = 0; i < kPositionMarker.size(); ++i) {
    const uint16_t c = uint16_t(first + i);
    if (c < kTrackFirst || c > kTrackLast) continue;  // clipped to the track
    uint8_t* cell = screen::text_cell(b.pc, c);
    cell[0] = kPositionMarker[i].character;
    cell[1] = kPositionMarker[i].attribute;
  }
}

void set_split_screen(platform::Machine& pc) {
  using namespace screen;
  const uint8_t bit9 = (kLineCompare >> 9) & 1 ? kMaxScanLineCompareBit9 : 0;
  const uint8_t bit8 = (kLineCompare >> 8) & 1 ? kOverflowLineCompareBit8 : 0;
  crtc_write(pc, kCrtcMaxScanLine,
             uint8_t((crtc_read(pc, kCrtcMaxScanLine) & ~kMaxScanLineCompareBit9) | bit9));
  crtc_write(pc, kCrtcOverflow,
             uint8_t((crtc_read(pc, kCrtcOverflow) & ~kOverflowLineCompareBit8) | bit8));
  crtc_write(pc, kCrtcLineCompare, uint8_t(kLineCompare));
}

// Dispatch on the key code; ends the pass.
Pass act_on_key(Browser& b, ReaderMode mode, uint8_t key) {
  Reader& r = b.reader;
  switch (key) {
    case scan::kDown:
    case scan::kRight:
      r.pending_scroll = 0;
      r.scroll_direction = 0;
      return scroll_down(b, mode);
    case scan::kUp:
    case scan::kLeft:
      r.pending_scroll = 0;
      r.scroll_direction = 0;
      return scroll_up(b);
    case scan::kPageDown:
      if (r.scroll_direction != kScrollDown) {
        r.pending_scroll = kPageScanLines;
        r.scroll_direction = kScrollDown;
      }
      return scroll_down(b, mode);
    case scan::kPageUp:
      if (r.scroll_direction != kScrollUp) {
        r.pending_scroll = kPageScanLines;
        r.scroll_direction = kScrollUp;
      }
      return scroll_up(b);
    case scan::kHome:
      r.pending_scroll = kRunToTop;
      return scroll_up(b);
    case scan::kEnd:
      r.pending_scroll = kRunToEnd;
      return scroll_down(b, mode);
    default:
      break;
  }
  // Other keys and release codes: whatever runs by itself goes on.
  if (r.pending_scroll == 0) {
    r.scroll_direction = 0;
    return Pass::kGoOn;
  }
  if (r.pending_scroll == kRunToTop) return scroll_up(b);
  if (r.pending_scroll == kRunToEnd) return scroll_down(b, mode);
  if (r.scroll_direction == kScrollDown) return scroll_down(b, mode);
  if (r.scroll_direction == kScrollUp) return scroll_up(b);
  return Pass::kGoOn;
}

void take_waiting_key(platform::Machine& pc) {
  if (pc.bios_key_peek()) pc.bios_key_read();
}

}  // namespace

uint16_t start_address(uint16_t top_article_row) {
  return uint16_t(kFirstArticleCell +
                  (uint32_t{top_article_row} * control::kRowBytes) % kStartAddressWrap / 2);
}

uint16_t marker_column(const Reader& r) {
  const int span = rows(r) - (kArticleAreaRows - 1);
  if (int(r.top_article_row) == span) return kMarkerAtEnd;
  // Blocks of fewer than 24 rows do not occur in the container; for them the
  // marker stays at the start instead of dividing by zero or less.
  if (span <= 0) return kMarkerAtStart;
  // 71 columns of travel for the rows, 4 scan lines a column within a row.
  return uint16_t(kMarkerAtStart +
                  uint16_t(71u * r.top_article_row + 4u * r.row_scan) / uint16_t(span));
}

namespace {

// The reader's screen: text mode, the split screen and its status line, the
// article's block behind the status row, at `start`. Returns the handle the
// block was read through, which stays open until the reader closes.
uint16_t open_reader(Browser& b, ArticleRef article, bool normal, ArticleStart start) {
  auto& pc = b.pc;
  Reader& r = b.reader;
  r.article = article;
  r.scroll_direction = 0;
  r.pending_scroll = 0;
  r.row_scan = kStartRowScan;
  r.top_article_row =
      uint16_t(std::clamp(int(start.top_row), 0, std::max(0, rows(r) - kArticleAreaRows + 1)));

  screen::retrace_wait(pc);
  screen::set_text_mode(pc, b.fonts, b.container);
  screen::retrace_wait(pc);
  screen::hide_cursor(pc);
  screen::black_palette(pc);

  screen::retrace_wait(pc);
  set_split_screen(pc);
  write_start_address(pc, start_address(r.top_article_row));
  screen::retrace_wait(pc);
  if (normal) {
    copy_status_line(b);
    write_start_address(pc, start_address(r.top_article_row));
  }

  // The block goes behind the status row; a block too long for text memory
  // is cut where text memory ends rather than written past it.
  const uint16_t handle = b.container.open();
  b.container.seek(handle, article.offset);
  const auto count = uint16_t(
      std::min<uint32_t>(uint16_t(article.length), screen::kTextMemoryBytes - control::kRowBytes));
  b.container.read_into(handle, platform::FarPtr{uint16_t(control::kRowBytes), 0xb800}, count);

  screen::black_palette(pc);
  b.fades.fade_source = b.fades.saved_text_palette;
  screen::crtc_write(pc, screen::kCrtcPresetRowScan, r.row_scan);
  b.fades.fade_step = 0;
  screen::retrace_wait(pc);
  if (start.settle == screen::Settle::kWait) screen::tick_wait(pc);
  return handle;
}

// The mouse's motion since the last pass becomes the scroll still to run.
void take_mouse_motion(platform::Machine& pc, Reader& r) {
  const platform::MouseMotion motion = pc.mouse_motion();
  if (motion.dx == 0 && motion.dy == 0) return;
  const auto s = int16_t(motion.dx + motion.dy);
  if (s >= 0) {
    r.pending_scroll = uint16_t(s);
    r.scroll_direction = kScrollDown;
  } else {
    // One less than the magnitude: the complement of s.
    r.pending_scroll = uint16_t(~s);
    r.scroll_direction = kScrollUp;
  }
}

// Pass after pass until the reader leaves: the fade in, the status line, the
// keys and the mouse.
void run_reader(Browser& b, ReaderMode mode, bool normal) {
  auto& pc = b.pc;
  Reader& r = b.reader;
  bool first_pass = normal;
  for (;;) {
    if (!first_pass) {
      // Keys are read from port 60h; this only keeps the BIOS buffer empty.
      take_waiting_key(pc);
      screen::microsecond_wait(pc, r.pending_scroll != 0 ? kRunPassWaitUs : kScrollPassWaitUs);
      if (b.fades.fade_step != screen::kFadeLevels) {
        screen::fade_in_step(pc, b.fades, screen::kFadeWaitUs);
      }
    }
    first_pass = false;
    if (normal) {
      copy_status_line(b);
      draw_position_marker(b);
    } else {
      screen::microsecond_wait(pc, kAutoScrollWaitUs);
    }
    const uint8_t raw = pc.in8(screen::kKeyboardData);
    const uint8_t key = normal ? raw : scan::kDown;
    if (pc.mouse_state().buttons == kLeftButtonAlone) break;
    take_mouse_motion(pc, r);
    if (raw == scan::kEsc || raw == scan::kEnter || raw == scan::kSpace) break;
    if (act_on_key(b, mode, key) == Pass::kLeave) break;
  }
}

// Fades the reader out, puts text mode back and closes the article's handle.
void close_reader(Browser& b, bool normal, uint16_t handle) {
  auto& pc = b.pc;
  screen::fade_out(pc, b.fades, screen::kFadeWaitUs);
  screen::retrace_wait(pc);
  screen::retrace_wait(pc);
  screen::set_text_mode(pc, b.fonts, b.container);
  screen::retrace_wait(pc);
  screen::hide_cursor(pc);
  screen::retrace_wait(pc);
  if (normal) take_waiting_key(pc);
  // The handle this reader opened: the shared container handle has since
  // been taken by the font read of the mode set, and closing that one
  // instead would leave the article's handle open for good.
  b.container.close(handle);
}

}  // namespace

void show_article(Browser& b, ArticleRef article, ReaderMode mode, ArticleStart start) {
  const bool normal = mode == ReaderMode::kReading;
  const uint16_t handle = open_reader(b, article, normal, start);
  run_reader(b, mode, normal);
  close_reader(b, normal, handle);
}

}  // namespace zeb4::browser
