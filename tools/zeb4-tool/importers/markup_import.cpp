/*
 * Lays markup out on a page of character and attribute cells and returns the rows it used.
 * Layout::run takes the source line by line: plain lines gather in a paragraph until a blank line,
 * a directive or the end of the text has it wrapped, and directives go to handlers found by name.
 * Text passes through parse_inline, which turns colour codes into attributes, and then through
 * put, which checks the page's limits and marks the cell as written. Flow row, margins and colour
 * are shared state, so a directive acts on what follows it. A Layout is run once and then asked
 * for its result.
 */
#include "zeb4-tool/importers/markup_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "io/printable.h"
#include "zeb4-tool/common/cp437.h"
#include "zeb4-tool/importers/text_cells.h"

namespace zeb4::tool {

namespace {

// Margins are columns counted from 0 and both belong to the text: 2 to 77 gives 76 cells.
constexpr int kDefaultLeftMargin = 2;
constexpr int kDefaultRightMargin = 77;

struct BoxGlyphs {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
// An open Box keeps a pointer to one of these two, so they must outlive the layout, as constants
// at namespace scope do.
constexpr BoxGlyphs kSingleBox = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr BoxGlyphs kDoubleBox = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// The position in the list is the colour's number, so the order must not change: "brown" is 6
// because it stands at index 6.
constexpr std::array<std::string_view, 16> kColourNames = {
    "black",    "blue",         "green",    "cyan",      "red",        "magenta",
    "brown",    "lightgray",    "darkgray", "lightblue", "lightgreen", "lightcyan",
    "lightred", "lightmagenta", "yellow",   "white"};

struct StyledChar {
  uint8_t code = kSpace;
  uint8_t attribute = kDefaultAttribute;
};
using StyledText = std::vector<StyledChar>;

// What an open box must remember until its @end: the sides and the bottom can be drawn only then,
// when its height is known.
struct Box {
  int left = 0, right = 0;  // the box's edges
  int top = 0;              // row of its top edge
  uint8_t attribute = kDefaultAttribute;
  const BoxGlyphs* glyphs = &kSingleBox;
  // The margins to put back when the box closes, whatever @margins did inside it.
  int saved_left = 0, saved_right = 0;
  int line = 0;  // where it was opened, for the unclosed-block message
};

// As this never returns, callers may use an optional's value right after the check that refuses an
// empty one.
[[noreturn]] void refuse(int line, const std::string& what) {
  throw SourceLineError(line, what);
}

// Returns a view into the same text, so nothing is copied. A carriage return is dropped at the end
// but not at the front.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Splits the first word off s.
std::string_view take_word(std::string_view& s) {
  // Both the word and what is left come back trimmed: "4  10 Hi" gives "4" and leaves "10 Hi".
  // With no word left the result is empty, which parse_number and parse_colour then reject.
  s = trim(s);
  size_t end = 0;
  while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
  std::string_view word = s.substr(0, end);
  s = trim(s.substr(end));
  return word;
}

// The whole word must be a number, so "12x", "+5" and an empty word give nothing. Negative numbers
// do pass, which is why callers check the range themselves.
std::optional<int> parse_number(std::string_view word) {
  int value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<int> parse_colour(std::string_view word) {
  // A word that is a number is not looked up as a name, so "16" fails here at once.
  if (auto number = parse_number(word)) {
    if (*number >= 0 && *number <= 15) return number;
    return std::nullopt;
  }
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  for (size_t i = 0; i < kColourNames.size(); ++i) {
    if (kColourNames[i] == lower) return static_cast<int>(i);
  }
  return std::nullopt;
}

// A background of 8-15 is the blink bit with background N-8.
uint8_t make_attribute(int foreground, int background) {
  // Foreground 15 on background 9 gives 9 & 7 = 1, so 0x1F with the blink bit added.
  const int blink = background >= 8 ? kBlinkBit : 0;
  return static_cast<uint8_t>(blink | (background & 7) << 4 | foreground);
}

// One UTF-8 character as its code page 437 cell.
uint8_t cell_code(std::string_view text, size_t& at, int line) {
  // Decoding moves `at` past the character. The loop in parse_inline advances by this, one_char
  // uses it to see whether text is left over, and the message below quotes the bytes between start
  // and at.
  const size_t start = at;
  const auto character = decode_utf8(text, at);
  if (!character) refuse(line, "the text is not valid UTF-8");
  const auto code = unicode_to_cp437(*character);
  if (!code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*character));
    refuse(line, "'" + io::printable(text.substr(start, at - start)) + "' (" + hex +
                     ") has no code page 437 cell");
  }
  return *code;
}

// Text with inline colour codes, starting (and reset by {}) in base.
StyledText parse_inline(std::string_view text, uint8_t base, int line, bool expand_tabs) {
  // The result has one entry per cell. Colour codes take no cell, so its size is the width on the
  // page and can be compared with the margins directly.
  StyledText out;
  uint8_t attribute = base;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '{') {
      // A doubled brace stands for one literal '{'. A '}' outside a code needs no doubling, as it
      // falls through to the ordinary characters.
      if (at + 1 < text.size() && text[at + 1] == '{') {
        out.push_back({'{', attribute});
        at += 2;
        continue;
      }
      const size_t close = text.find('}', at);
      if (close == std::string_view::npos) refuse(line, "'{' without its '}'");
      const std::string_view code = text.substr(at + 1, close - at - 1);
      at = close + 1;
      if (code.empty()) {
        attribute = base;
        continue;
      }
      const size_t slash = code.find('/');
      // Without a slash, substr takes the whole code as the foreground and the background in force
      // is kept, rebuilt from its three bits and the blink bit. After {white/blue}, attribute
      // 0x1F, the code {red} gives 0x14. With a slash both colours must be given, so {/blue} is
      // refused.
      const auto foreground = parse_colour(code.substr(0, slash));
      const auto background =
          slash == std::string_view::npos
              ? std::optional<int>((attribute >> 4 & 7) | (attribute & kBlinkBit ? 8 : 0))
              : parse_colour(code.substr(slash + 1));
      if (!foreground || !background)
        refuse(line, "unknown colour code {" + io::printable(code) + "}");
      attribute = make_attribute(*foreground, *background);
      continue;
    }
    if (c == '\t') {
      if (expand_tabs) {
        // Adds at least one space, then goes on to the next multiple of kTabStop. Counting cells
        // in `out` keeps tabs aligned even when colour codes stand before them in the line.
        do out.push_back({kSpace, attribute});
        while (out.size() % kTabStop != 0);
      } else {
        // In wrapped or aligned text a tab is just one space.
        out.push_back({kSpace, attribute});
      }
      ++at;
      continue;
    }
    out.push_back({cell_code(text, at, line), attribute});
  }
  return out;
}

// The page and the state of its layout. The flow fills rows from the top down, while @at writes
// anywhere without moving it. Faults are thrown as errors naming a source line, after which the
// half-filled page is not used.
class Layout {
 public:
  explicit Layout(uint32_t page_rows)
      : page_rows_(static_cast<int>(page_rows)),
        cells_(size_t{page_rows} * kColumns * 2),
        written_(size_t{page_rows} * kColumns, false) {
    // A cell is two bytes, the character and then its attribute, so an untouched page is blank in
    // the default colour.
    for (size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = kSpace;
      cells_[i + 1] = kDefaultAttribute;
    }
  }

  void run(std::string_view text);
  Bytes result() const;

 private:
  void put(int row, int column, StyledChar cell, int line);
  void put_text(int row, int column, const StyledText& text, int line);
  void new_row(int line, const StyledText& text, int column);
  void flush_paragraph();
  void directive(std::string_view name, std::string_view args, int line);
  void open_box(std::string_view title, const BoxGlyphs& glyphs, int line);
  void close_box(int line);
  void aligned_line(std::string_view args, bool centred, int line);
  uint8_t one_char(std::string_view directive, std::string_view arg, uint8_t fallback, int line);

  // The directives: a line "@NAME ARGS" calls NAME's handler with ARGS.
  using Handler = void (Layout::*)(std::string_view args, int line);
  struct Directive {
    std::string_view name;
    Handler handler;
  };
  static const Directive kDirectives[];
  void set_colour(std::string_view args, int line);
  void set_margins(std::string_view args, int line);
  void centre(std::string_view args, int line) { aligned_line(args, true, line); }
  void right_align(std::string_view args, int line) { aligned_line(args, false, line); }
  void rule(std::string_view args, int line);
  void blank(std::string_view args, int line);
  void start_pre(std::string_view args, int line);
  void single_box(std::string_view args, int line) { open_box(args, kSingleBox, line); }
  void double_box(std::string_view args, int line) { open_box(args, kDoubleBox, line); }
  void end_block(std::string_view args, int line);
  void fill(std::string_view args, int line);
  void place_at(std::string_view args, int line);
  int width() const { return right_ - left_ + 1; }
  // Empty rows; past the page they are dropped, so the flow stops just below it.
  void skip_rows(int count) { flow_ = std::min(flow_ + count, page_rows_ + 1); }

  int page_rows_;
  Bytes cells_;
  // One flag per cell, kept apart from the contents because a space that was written is not an
  // empty cell, and @fill must leave it alone.
  std::vector<bool> written_;
  int flow_ = 0;  // the next row of the flow
  // Text placed by @at may lie below the flow, so the used height cannot be told from flow_ alone.
  int lowest_written_ = -1;
  bool filled_ = false;
  // Changed by @margins, and by boxes, which narrow them while open.
  int left_ = kDefaultLeftMargin, right_ = kDefaultRightMargin;
  uint8_t colour_ = kDefaultAttribute;  // set by @color
  std::vector<Box> boxes_;
  bool in_pre_ = false;
  int pre_line_ = 0;
  // The markup of the open paragraph, its lines joined by spaces and its colour codes not yet
  // parsed.
  std::string paragraph_;
  // The paragraph's first source line; 0 means that no paragraph is open, which works because
  // lines are counted from 1.
  int paragraph_line_ = 0;
};

// Text, rules and frames all reach the page through here, so a row below the page or a column off
// it is refused, not clipped. The row must not be negative: flow_ starts at 0 and only grows, and
// place_at checks its own.
void Layout::put(int row, int column, StyledChar cell, int line) {
  if (row >= page_rows_) {
    refuse(line, "the text runs past the last row of the page (" + std::to_string(page_rows_) +
                     " rows): it reaches row " + std::to_string(row + 1));
  }
  if (column < 0 || column >= kColumns) refuse(line, "the text runs past column 79");
  const size_t at = static_cast<size_t>(row) * kColumns + static_cast<size_t>(column);
  cells_[at * 2] = cell.code;
  cells_[at * 2 + 1] = cell.attribute;
  written_[at] = true;
  lowest_written_ = std::max(lowest_written_, row);
}

void Layout::put_text(int row, int column, const StyledText& text, int line) {
  for (const auto& cell : text) put(row, column++, cell, line);
}

// An empty text writes no cell but still uses up its row, as an empty line inside @pre does.
void Layout::new_row(int line, const StyledText& text, int column) {
  put_text(flow_, column, text, line);
  ++flow_;
}

void Layout::flush_paragraph() {
  // Makes the call harmless when no paragraph is open, so run can flush before each blank line or
  // directive without asking.
  if (paragraph_line_ == 0) return;
  const int line = paragraph_line_;
  // The joined paragraph is parsed as one text, so a colour code lasts across its source lines. An
  // error in it names the paragraph's first line.
  const StyledText text = parse_inline(paragraph_, colour_, line, false);
  paragraph_.clear();
  paragraph_line_ = 0;

  // Greedy word wrap; a word wider than the margins is broken at the margin.
  StyledText row;
  size_t at = 0;
  while (at < text.size()) {
    // Remembers the first space before the word. A run of spaces shrinks to that one cell, and at
    // the start of a row it is not used at all.
    size_t gap = at;
    while (at < text.size() && text[at].code == kSpace) ++at;
    if (at == text.size()) break;
    size_t end = at;
    while (end < text.size() && text[end].code != kSpace) ++end;
    StyledText word(text.begin() + static_cast<ptrdiff_t>(at),
                    text.begin() + static_cast<ptrdiff_t>(end));
    at = end;
    if (!row.empty()) {
      // The 1 is the space between. At a width of 76, a row of 70 cells still takes a word of 5,
      // while a word of 6 starts the next row.
      if (row.size() + 1 + word.size() <= static_cast<size_t>(width())) {
        row.push_back(text[gap]);  // the space keeps the colour it was written in
        row.insert(row.end(), word.begin(), word.end());
        continue;
      }
      new_row(line, row, left_);
      row.clear();
    }
    // The row is empty here. A word of 160 cells at width 76 gives two full rows, and the 8 cells
    // left start a row that later words can join.
    while (word.size() > static_cast<size_t>(width())) {
      new_row(line, StyledText(word.begin(), word.begin() + width()), left_);
      word.erase(word.begin(), word.begin() + width());
    }
    row = std::move(word);
  }
  if (!row.empty()) new_row(line, row, left_);
}

void Layout::open_box(std::string_view title, const BoxGlyphs& glyphs, int line) {
  if (width() < 5) refuse(line, "the margins are too narrow for a box");
  const StyledText styled_title = parse_inline(title, colour_, line, false);
  // The 6 cells are a corner, a piece of edge and a space on either side of the title, so a box 76
  // wide takes a title of up to 70.
  if (static_cast<int>(styled_title.size()) > width() - 6)
    refuse(line, "the box title is wider than the box");
  const int row = flow_;
  // The top edge is drawn whole first; the title and its two spaces then overwrite part of it.
  put(row, left_, {glyphs.top_left, colour_}, line);
  for (int column = left_ + 1; column < right_; ++column)
    put(row, column, {glyphs.horizontal, colour_}, line);
  put(row, right_, {glyphs.top_right, colour_}, line);
  if (!styled_title.empty()) {
    put(row, left_ + 2, {kSpace, colour_}, line);
    put_text(row, left_ + 3, styled_title, line);
    put(row, left_ + 3 + static_cast<int>(styled_title.size()), {kSpace, colour_}, line);
  }
  boxes_.push_back({left_, right_, row, colour_, &glyphs, left_, right_, line});
  ++flow_;
  // The border and one column of space on each side: margins of 2 and 77 become 4 and 75, and a
  // nested box starts from those.
  left_ += 2;
  right_ -= 2;
}

// Needs an open box, which end_block makes sure of. The frame is drawn in the colour the box was
// opened with, even if @color has changed it since.
void Layout::close_box(int line) {
  const Box box = boxes_.back();
  boxes_.pop_back();
  // Covers the rows the flow has passed since the top edge, including those that blank lines
  // skipped, so the sides have no gaps.
  for (int row = box.top + 1; row < flow_; ++row) {
    put(row, box.left, {box.glyphs->vertical, box.attribute}, line);
    put(row, box.right, {box.glyphs->vertical, box.attribute}, line);
  }
  put(flow_, box.left, {box.glyphs->bottom_left, box.attribute}, line);
  for (int column = box.left + 1; column < box.right; ++column) {
    put(flow_, column, {box.glyphs->horizontal, box.attribute}, line);
  }
  put(flow_, box.right, {box.glyphs->bottom_right, box.attribute}, line);
  ++flow_;
  left_ = box.saved_left;
  right_ = box.saved_right;
}

// clang-format off
const Layout::Directive Layout::kDirectives[] = {
    {"color",   &Layout::set_colour},
    {"margins", &Layout::set_margins},
    {"center",  &Layout::centre},
    {"right",   &Layout::right_align},
    {"line",    &Layout::rule},
    {"blank",   &Layout::blank},
    {"pre",     &Layout::start_pre},
    {"box",     &Layout::single_box},
    {"dbox",    &Layout::double_box},
    {"end",     &Layout::end_block},
    {"fill",    &Layout::fill},
    {"at",      &Layout::place_at},
};
// clang-format on

void Layout::directive(std::string_view name, std::string_view args, int line) {
  // Names must match exactly, including their case.
  for (const auto& entry : kDirectives) {
    if (entry.name == name) return (this->*entry.handler)(args, line);
  }
  refuse(line, "unknown directive @" + io::printable(name));
}

uint8_t Layout::one_char(std::string_view directive, std::string_view arg, uint8_t fallback,
                         int line) {
  if (arg.empty()) return fallback;
  size_t at = 0;
  const uint8_t code = cell_code(arg, at, line);
  // `at` stops behind the first character, so anything left over means there was more than one.
  // Colour codes are not read here, so a '{' stands for itself.
  if (at != arg.size()) refuse(line, "@" + std::string(directive) + " takes one character");
  return code;
}

void Layout::set_colour(std::string_view args, int line) {
  const auto foreground = parse_colour(take_word(args));
  const std::string_view bg_word = take_word(args);
  // A missing background means black here, whereas an inline {FG} keeps the background in force.
  const auto background = bg_word.empty() ? std::optional<int>(0) : parse_colour(bg_word);
  if (!foreground || !background || !args.empty())
    refuse(line, "@color needs FG [BG], each 0-15 or a colour name");
  colour_ = make_attribute(*foreground, *background);
}

void Layout::set_margins(std::string_view args, int line) {
  const auto left = parse_number(take_word(args));
  const auto right = parse_number(take_word(args));
  // Columns are those of the page, not of an enclosing box. A third word is refused, since args
  // must be used up by then.
  if (!left || !right || !args.empty() || *left < 0 || *left > *right || *right >= kColumns) {
    refuse(line, "@margins needs L R with 0 <= L <= R <= 79");
  }
  left_ = *left;
  right_ = *right;
}

void Layout::aligned_line(std::string_view args, bool centred, int line) {
  const StyledText text = parse_inline(args, colour_, line, false);
  if (static_cast<int>(text.size()) > width()) refuse(line, "the line is wider than the margins");
  const int size = static_cast<int>(text.size());
  // An odd spare cell goes to the right: 11 cells between 2 and 77 leave 65, so centred text
  // starts at 2 + 32 = 34. Aligned right, it starts at 77 - 11 + 1 = 67 and ends on the margin.
  new_row(line, text, centred ? left_ + (width() - size) / 2 : right_ - size + 1);
}

void Layout::rule(std::string_view args, int line) {
  const StyledChar cell = {one_char("line", args, kHorizontalLine, line), colour_};
  new_row(line, StyledText(static_cast<size_t>(width()), cell), left_);
}

void Layout::blank(std::string_view args, int line) {
  const auto count = args.empty() ? std::optional<int>(1) : parse_number(args);
  // Zero is allowed and adds nothing. The upper limit also keeps the sum in skip_rows small, as
  // flow_ itself stays within page_rows_ + 1.
  if (!count || *count < 0 || *count > page_rows_) refuse(line, "@blank needs a row count");
  skip_rows(*count);
}

void Layout::start_pre(std::string_view args, int line) {
  if (!args.empty()) refuse(line, "@pre takes no argument");
  // Only switches the mode; run then takes the lines as picture rows until @end.
  in_pre_ = true;
  pre_line_ = line;
}

void Layout::end_block(std::string_view, int line) {
  // The @end of a @pre never gets here, because run consumes it, so this one closes the innermost
  // box.
  if (boxes_.empty()) refuse(line, "@end without @pre, @box or @dbox");
  close_box(line);
}

void Layout::fill(std::string_view args, int line) {
  if (args.empty()) refuse(line, "@fill needs a character");
  const uint8_t code = one_char("fill", args, kSpace, line);
  // The filled cells are not marked as written, so later text may still overwrite them and a
  // second @fill repaints them.
  for (size_t at = 0; at < written_.size(); ++at) {
    if (!written_[at]) {
      cells_[at * 2] = code;
      cells_[at * 2 + 1] = colour_;
    }
  }
  // Makes result return the whole page, as the fill reaches its last row.
  filled_ = true;
}

void Layout::place_at(std::string_view args, int line) {
  const auto row = parse_number(take_word(args));
  const auto column = parse_number(take_word(args));
  if (!row || !column || *row < 0 || *column < 0 || *column >= kColumns) {
    refuse(line, "@at needs ROW COL TEXT");
  }
  const StyledText text = parse_inline(args, colour_, line, false);
  // Checked before anything is written. The row's upper limit is left to put. The flow does not
  // move, so later text may overwrite what is placed here.
  if (*column + static_cast<int>(text.size()) > kColumns)
    refuse(line, "the text runs past column 79");
  put_text(*row, *column, text, line);
}

void Layout::run(std::string_view text) {
  // Skips a UTF-8 byte order mark, which would otherwise be taken for text or hide a directive on
  // the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line = 0;
  while (!text.empty()) {
    ++line;
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // A newline at the very end leaves nothing behind it, so it does not count as one more blank
    // line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    // Comes before the other cases, so blank lines and lines starting with '@' are rows of the
    // picture; only @end, with or without blanks around it, is special.
    if (in_pre_) {
      if (trim(raw) == "@end") {
        in_pre_ = false;
        continue;
      }
      const StyledText row = parse_inline(raw, colour_, line, true);
      // Trailing blanks of the source line are not part of the picture.
      size_t size = row.size();
      while (size > 0 && row[size - 1].code == kSpace) --size;
      // Measured after the trailing blanks are gone, so spaces beyond the margin do no harm.
      if (static_cast<int>(size) > width()) refuse(line, "the line is wider than the margins");
      new_row(line, StyledText(row.begin(), row.begin() + static_cast<ptrdiff_t>(size)), left_);
      continue;
    }
    const std::string_view content = trim(raw);
    if (content.empty()) {
      flush_paragraph();
      skip_rows(1);  // every blank line is an empty row
      continue;
    }
    // Tests the raw line, not the trimmed one: an indented '@' is ordinary text, and "@@" at the
    // start stands for one '@'.
    if (raw.front() == '@' && raw.substr(0, 2) != "@@") {
      // The paragraph must be laid out before the directive runs, so that it stands above the
      // directive's output and keeps the old colour and margins. A "@#" comment ends a paragraph
      // too.
      flush_paragraph();
      if (raw.substr(0, 2) == "@#") continue;
      std::string_view rest = raw.substr(1);
      const std::string_view name = take_word(rest);
      directive(name, trim(rest), line);
      continue;
    }
    if (paragraph_line_ == 0) {
      paragraph_line_ = line;
    } else {
      paragraph_ += ' ';
    }
    paragraph_ += raw.substr(0, 2) == "@@" ? content.substr(1) : content;
  }
  // Text that ends without a blank line still has its last paragraph open.
  flush_paragraph();
  if (in_pre_) refuse(pre_line_, "@pre without its @end");
  // Names the innermost open box, the one opened last.
  if (!boxes_.empty()) refuse(boxes_.back().line, "box without its @end");
}

// With the flow at row 10 and @at text on row 20, counted from 0, this returns 21 rows.
Bytes Layout::result() const {
  // Empty rows past the end of the page are dropped; written ones were refused.
  const int rows =
      filled_ ? page_rows_ : std::min(std::max(flow_, lowest_written_ + 1), page_rows_);
  return Bytes(cells_.begin(), cells_.begin() + static_cast<ptrdiff_t>(rows) * kColumns * 2);
}

}  // namespace

Bytes import_markup(std::string_view text, uint32_t page_rows) {
  Layout layout(page_rows);
  layout.run(text);
  return layout.result();
}

}  // namespace zeb4::tool
