// The article reader: scrolling by keys and mouse, the status line and its
// marker, auto-scroll, leaving.
#include "browser/article.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"

namespace zeb4::test {
namespace {

using browser::Reader;

// The 73-row intro article and the 123-row seventh Consoles article.
constexpr uint32_t kRows73 = control::kIntroArticleOffset, kLength73 = 11'680;
// Long enough for several pages in a row; End comes to rest on row 123 - 23 = 100.
const control::CatalogueRow& kLong = control::item("consoles-7");

// One reading of one article on a fresh machine. A test first schedules its keys, mouse events and
// probes on r.host, then calls read(), which returns only when the reader has left, and then
// checks the state that is left. Input added after read() would come too late.
struct Reading {
  Reading(uint32_t offset, uint32_t length,
          browser::ReaderMode reader_mode = browser::ReaderMode::kReading)
      : article{offset, length}, mode(reader_mode) {
    r.start();
  }
  // The time is taken after show_article returns, so it includes the way out. Tests allow for
  // that, as with Esc at 2000 ms and a limit of 2600 ms.
  void read() {
    browser::show_article(r.m->browser, article, mode);
    returned_at = r.pc->now();
  }
  const Reader& reader() const { return r.m->reader; }
  int lines() const { return reader().top_article_row * 16 + reader().row_scan; }
  // Records the reader's scroll position at time t.
  void probe_lines(Nanos t, int& out) {
    // `out` is written while read() runs, so the caller's variable and this object must both still
    // be in place then.
    r.host.at(t, [this, &out](platform::Machine&) { out = lines(); });
  }

  browser::ArticleRef article;
  browser::ReaderMode mode;
  TestPc r;
  Nanos returned_at = 0;
};

// Passes begin after the entry's tick wait, about 0.9 s in.
constexpr Nanos kReading = ms(1000);

TEST(Article, UpAtTheStartShowsTheTwoHiddenScanLinesThenStops) {
  Reading a(kRows73, kLength73);
  std::vector<uint8_t> preset;
  a.r.host.every(ms(900), ms(1500), ms(0.5), [&](platform::Machine& pc) {
    const uint8_t p = pc.snapshot().preset_row_scan;
    // Only changes are kept, so the many samples of a resting position count once.
    if (preset.empty() || preset.back() != p) preset.push_back(p);
  });
  a.r.host.press(kReading, kUp);
  a.r.host.release(ms(1500), kUp);
  a.r.host.tap(ms(1600), kEsc);
  a.read();
  EXPECT_EQ(preset, (std::vector<uint8_t>{2, 1, 0}));
  EXPECT_EQ(a.reader().top_article_row, 0);
  EXPECT_EQ(a.reader().row_scan, 0);
}

// The page shows 23 rows, so 73 rows leave 73 - 23 = 50 rows of travel. The end is captured at
// 7900 ms, with Down still held, so the reader must have stopped by itself.
TEST(Article, HoldingDownStopsAtTheLastRowWithTheMarkerAtTheEnd) {
  Reading a(kRows73, kLength73);
  platform::Snapshot at_start, at_end;
  a.r.host.at(ms(950), [&](platform::Machine& pc) { at_start = pc.snapshot(); });
  a.r.host.press(kReading, kDown);
  a.r.host.at(ms(7900), [&](platform::Machine& pc) { at_end = pc.snapshot(); });
  a.r.host.release(ms(8000), kDown);
  a.r.host.tap(ms(8200), kEsc);
  a.read();
  EXPECT_EQ(a.reader().top_article_row, 50);
  EXPECT_EQ(a.reader().row_scan, 0);

  // A cell is a character byte followed by its attribute byte. These offsets fall in text memory
  // row 0, which holds the status line.
  const auto cell = [](const platform::Snapshot& s, int column) {
    return std::pair{s.text[size_t(column * 2)], s.text[size_t(column * 2 + 1)]};
  };
  // The split screen, the status line, the marker at the start of the track.
  EXPECT_EQ(at_start.line_compare, 384);
  EXPECT_EQ(at_start.start_address, 80);
  EXPECT_EQ(at_start.preset_row_scan, 2);
  EXPECT_EQ(cell(at_start, 0), std::pair(uint8_t{0xfa}, uint8_t{0x01}));
  EXPECT_EQ(cell(at_start, 3), std::pair(uint8_t{'['}, uint8_t{0x0b}));
  EXPECT_EQ(cell(at_start, 4), std::pair(uint8_t{'*'}, uint8_t{0x0f}));
  EXPECT_EQ(cell(at_start, 5), std::pair(uint8_t{'('}, uint8_t{0x0f}));
  EXPECT_EQ(cell(at_start, 6), std::pair(uint8_t{0xcd}, uint8_t{0x07}));
  EXPECT_EQ(cell(at_start, 7), std::pair(uint8_t{0xc4}, uint8_t{0x08}));
  EXPECT_EQ(cell(at_start, 79), std::pair(uint8_t{' '}, uint8_t{0x00}));
  // Article row 0 is text memory row 1.
  EXPECT_EQ(at_start.text[160], '0');
  // Byte 162 is column 1 of that row: a row takes 80 cells of two bytes, 160 in all.
  EXPECT_EQ(at_start.text[162], TestContent::article_mark(kRows73));
  // At the end: marker cells 0..2 at columns 72..74, the bracket intact.
  EXPECT_EQ(cell(at_end, 72), std::pair(uint8_t{0xcd}, uint8_t{0x07}));
  EXPECT_EQ(cell(at_end, 73), std::pair(uint8_t{')'}, uint8_t{0x0f}));
  EXPECT_EQ(cell(at_end, 74), std::pair(uint8_t{'*'}, uint8_t{0x0f}));
  EXPECT_EQ(cell(at_end, 75), std::pair(uint8_t{']'}, uint8_t{0x0b}));
  EXPECT_EQ(at_end.start_address, browser::start_address(50));
  EXPECT_EQ(at_end.start_address, 80 + 50 * 80);
  EXPECT_EQ(at_end.preset_row_scan, 0);
}

// The column follows from the article's length and the position alone, so a bare Reader without a
// machine is enough. The track is 70 columns of travel from column 2: row 25 of 50 is half way, 2
// + 35 = 37.
TEST(Article, MarkerColumnRunsFromTwoToSeventyTwo) {
  Reader r;
  r.article.length = kLength73;  // 73 rows: 50 rows of travel
  struct Case {
    uint16_t top;
    uint8_t scan;
    uint16_t column;
  };
  for (Case c :
       {Case{0, 2, 2}, Case{0, 15, 3}, Case{25, 0, 37}, Case{49, 15, 72}, Case{50, 0, 72}}) {
    r.top_article_row = c.top;
    r.row_scan = c.scan;
    EXPECT_EQ(browser::marker_column(r), c.column) << c.top << "/" << int(c.scan);
  }
  // 125 rows of 160 bytes; a longer article starts its marker in the same column.
  r.article.length = 125 * 160;
  r.top_article_row = 0;
  r.row_scan = 2;
  EXPECT_EQ(browser::marker_column(r), 2);
}

// The 8 dots of one glyph row of text cell `column` at scan line y.
std::vector<uint32_t> dots(const platform::Frame& f, int y, int column) {
  // A cell is 9 dots wide on screen, and the ninth is left out because the font row has only 8
  // bits.
  const auto first = f.rgb.begin() + y * f.width + column * 9;
  return {first, first + 8};
}

std::vector<uint32_t> glyph_dots(uint8_t character, int row, uint32_t foreground) {
  const uint8_t bits = TestContent::font_row(true, character, row);
  std::vector<uint32_t> out;
  // Bit 7 is the leftmost dot, so the bits are taken from the top down to match the order in the
  // frame.
  for (int i = 7; i >= 0; --i) out.push_back(bits >> i & 1 ? foreground : 0);
  return out;
}

TEST(Article, PageDownOnceMovesExactlyOnePage) {
  Reading a(kRows73, kLength73);
  platform::Frame frame;
  a.r.host.at(ms(2900), [&](platform::Machine& pc) { pc.render(frame); });
  a.r.host.tap(kReading, kPageDown);
  a.r.host.tap(ms(3000), kEsc);
  a.read();
  EXPECT_EQ(a.reader().top_article_row, 23);
  EXPECT_EQ(a.reader().row_scan, 2);
  EXPECT_EQ(a.reader().pending_scroll, 0);
  EXPECT_FALSE(a.r.pc->bios_key_peek()) << "the key that left is taken";
  // On screen: article row 23 from its scan line 2 at the top, the status
  // row whole below line 384 (light grey and blue at 63/64, Small font).
  ASSERT_EQ(frame.height, 400);
  const uint32_t grey = 0xa6a6a6, blue = 0x0000a6;
  EXPECT_EQ(dots(frame, 0, 0), glyph_dots('2', 2, grey));
  EXPECT_EQ(dots(frame, 13, 1), glyph_dots('3', 15, grey));
  EXPECT_EQ(dots(frame, 14, 0), glyph_dots('2', 0, grey)) << "row 24 follows";
  EXPECT_EQ(dots(frame, 383, 0), glyph_dots('4', 1, grey));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(dots(frame, 384 + k, 0), glyph_dots(0xfa, k, blue));
}

// With the key held, the next page begins 368 + 1 = 369 lines after the last one, against 368 for
// a single tap.
TEST(Article, PageDownHeldMovesOneLineMoreEachPage) {
  Reading a(kLong.offset, kLong.length);
  std::vector<int> page_starts;  // position just after the first line of each page
  a.r.host.every(kReading, ms(3000), ms(0.2), [&](platform::Machine&) {
    // The first line of a page leaves kPageScanLines - 1 pending. The probe runs every 0.2 ms and
    // can meet that state more than once, so a position is added only when it differs from the
    // last.
    if (a.reader().pending_scroll == browser::kPageScanLines - 1 &&
        (page_starts.empty() || page_starts.back() != a.lines())) {
      page_starts.push_back(a.lines());
    }
  });
  a.r.host.press(kReading, kPageDown);
  a.r.host.release(ms(3000), kPageDown);
  a.r.host.tap(ms(3200), kEsc);
  a.read();
  // This has to stop the test, as the lines below index the first three entries.
  ASSERT_GE(page_starts.size(), 3u);
  EXPECT_EQ(page_starts[0], 2 + 1);
  EXPECT_EQ(page_starts[1] - page_starts[0], 369);
  EXPECT_EQ(page_starts[2] - page_starts[1], 369);
}

// The expected values are not symmetrical: +5 counts move five lines down, but -5 move only four
// up and -1 moves none. Opposite counts cancel out. The page down first gives the upward cases
// room to move.
TEST(Article, MouseMotionScrollsByTheSumOfItsCounts) {
  struct Case {
    int dx, dy, lines;
  };
  for (Case c : {Case{3, 2, 5}, Case{-2, -3, -4}, Case{0, -1, 0}, Case{2, -2, 0}}) {
    Reading a(kRows73, kLength73);
    a.r.host.tap(kReading, kPageDown);  // to 370 lines, done by about 1.7 s
    int before = 0;
    a.probe_lines(ms(2400), before);
    a.r.host.at(ms(2500), [c](platform::Machine& pc) { pc.mouse_move(c.dx, c.dy); });
    a.r.host.tap(ms(3000), kEsc);
    a.read();
    EXPECT_EQ(before, 370);
    EXPECT_EQ(a.lines() - before, c.lines) << c.dx << "," << c.dy;
  }
}

TEST(Article, HomeDuringAPageRunsToTheTopAndEndRunsToTheBottom) {
  Reading home(kRows73, kLength73);
  home.r.host.tap(kReading, kPageDown);
  int during_page = 0;
  home.probe_lines(ms(1150), during_page);
  home.r.host.tap(ms(1200), kHome);
  home.r.host.tap(ms(3000), kEsc);
  home.read();
  EXPECT_GT(during_page, 20);
  EXPECT_EQ(home.lines(), 0);
  EXPECT_EQ(home.reader().pending_scroll, browser::kRunToTop) << "Home stays in force";

  Reading end(kLong.offset, kLong.length);
  end.r.host.tap(kReading, kEnd);
  end.r.host.tap(ms(6000), kEsc);
  end.read();
  EXPECT_EQ(end.reader().top_article_row, 123 - 23);
  EXPECT_EQ(end.reader().row_scan, 0);
  EXPECT_EQ(text_char(*end.r.pc, 0, 0), ' ') << "text mode is back: the screen is blank";
  EXPECT_EQ(end.r.m->fades.fade_step, screen::kFadedOut);
  // The highest 10-bit line number lies below the visible picture, so the screen is no longer
  // split.
  EXPECT_EQ(end.r.pc->snapshot().line_compare, 0x3ff);
}

// The right button goes down first and the left joins it in the same event. The reader must stay
// until the right is released at 2000 ms, and then leave because the left is still held.
TEST(Article, LeftButtonLeavesButNotTogetherWithTheRight) {
  Reading a(kRows73, kLength73);
  a.r.host.at(kReading, [](platform::Machine& pc) {
    pc.mouse_button(1, true);
    pc.mouse_button(0, true);
  });
  a.r.host.at(ms(2000), [](platform::Machine& pc) { pc.mouse_button(1, false); });
  a.read();
  EXPECT_GE(a.returned_at, ms(2000));
  EXPECT_LT(a.returned_at, ms(2600));
}

TEST(Article, ReadingManyArticlesRunsOutOfNoFileHandles) {
  // DOS keeps 15 handles for the program; each article must give its own back.
  Reading a(kRows73, kLength73);
  Walk w(a.r);
  constexpr int kArticles = 20;
  // Each step waits until the article is faded in before it presses Esc, so the queue holds one
  // step for each pass of the loop below.
  for (int i = 0; i < kArticles; ++i) w.add(w.article_up(kRows73), kEsc);
  const auto status = a.r.run_until_exit([&] {
    for (int i = 0; i < kArticles; ++i) a.read();
  });
  // No status means that nothing ended the program; a container read that failed for want of a
  // handle would give one.
  EXPECT_EQ(status, std::nullopt) << a.r.host.console;
  EXPECT_EQ(w.next, w.steps.size());
}

// No Esc is sent, so read() returns only because the text runs out: 20,000 bytes are 125 rows, and
// the last position is 125 - 23 = 102. Both probes fall while Up is held.
TEST(Article, AutoScrollGoesOnUnderArrowKeysAndLeavesAtTheEnd) {
  const control::CatalogueRow closing = control::item("closing");
  Reading a(closing.offset, closing.length, browser::ReaderMode::kAutoScroll);
  int at_2s = 0, at_3s = 0;
  a.r.host.press(ms(1500), kUp);
  a.probe_lines(ms(2000), at_2s);
  a.probe_lines(ms(3000), at_3s);
  a.r.host.release(ms(3100), kUp);
  a.read();
  EXPECT_GT(at_3s, at_2s + 100) << "Up neither stops nor reverses it";
  EXPECT_EQ(a.reader().top_article_row, 125 - 23);
  EXPECT_EQ(a.reader().row_scan, 0);
  EXPECT_EQ(a.r.m->fades.fade_step, screen::kFadedOut);
}

TEST(Article, AutoScrollLeavesOnEscAndKeepsTheKey) {
  const control::CatalogueRow closing = control::item("closing");
  Reading a(closing.offset, closing.length, browser::ReaderMode::kAutoScroll);
  uint8_t status_cell = 0;
  // Probed just before Esc, while the text is still on screen.
  a.r.host.at(ms(1900), [&](platform::Machine& pc) { status_cell = text_char(pc, 0, 0); });
  a.r.host.tap(ms(2000), kEsc);
  a.read();
  EXPECT_LT(a.returned_at, ms(2600));
  EXPECT_EQ(status_cell, ' ') << "no status line in auto-scroll mode";
  ASSERT_TRUE(a.r.pc->bios_key_peek());
  // A BIOS key word carries the scan code in its high byte. The key is still queued, unlike in
  // reading mode, where the key that leaves is taken.
  EXPECT_EQ(*a.r.pc->bios_key_peek() >> 8, kEsc);
}

}  // namespace
}  // namespace zeb4::test
