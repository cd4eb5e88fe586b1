/*
 * Plays an ANSI stream onto a grid of cells the way a terminal would and returns the rows that
 * received text. import_ansi makes a Canvas for one page, and draw cuts off any SAUCE record, then
 * sends plain bytes to print and escape sequences to control_sequence. Both work on the same
 * cursor and colour state, so the order of the bytes decides what each cell holds. result is
 * called last and copies the used rows out.
 */
#include "zeb4-tool/importers/ansi_import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "zeb4-tool/importers/text_cells.h"

namespace zeb4::tool {

namespace {

constexpr size_t kSauceBytes = 128;
constexpr size_t kSauceCommentCount = 104;  // comment lines in the block before the record
constexpr size_t kCommentHeaderBytes = 5;   // "COMNT"
constexpr size_t kCommentLineBytes = 64;
constexpr int kMaxParameters = 16;

// The length of the stream without a SAUCE record (and its comment block).
size_t content_length(ByteView source) {
  size_t size = source.size();
  if (size >= kSauceBytes) {
    const auto* sauce = source.data() + size - kSauceBytes;
    if (std::equal(sauce, sauce + 7, "SAUCE00")) {
      size -= kSauceBytes;
      const uint8_t comments = sauce[kSauceCommentCount];
      // Two comment lines make a block of 5 + 2 * 64 = 133 bytes directly before the record. The
      // block is removed only if it fits in what is left and begins with its marker; otherwise
      // just the record goes.
      const size_t comment_bytes = kCommentHeaderBytes + size_t{comments} * kCommentLineBytes;
      if (comments > 0 && size >= comment_bytes &&
          std::equal(source.data() + size - comment_bytes,
                     source.data() + size - comment_bytes + kCommentHeaderBytes, "COMNT")) {
        size -= comment_bytes;
      }
    }
  }
  return size;
}

// The page with its cursor, colours and saved position. Rows and columns count from 0. rows_ grows
// on demand, while used_rows_ is one past the lowest row printed on, so it never exceeds
// rows_.size(). The cursor may sit below the page without harm; only printing there is an error.
// One Canvas serves one stream, as nothing resets it.
class Canvas {
 public:
  explicit Canvas(uint32_t page_rows) : page_rows_(static_cast<int>(page_rows)) {}

  void draw(ByteView source);
  Bytes result() const;

 private:
  void print(uint8_t code);
  void control_sequence(uint8_t final_byte, const std::vector<int>& parameters, bool private_mode);
  void select_graphic_rendition(const std::vector<int>& parameters);
  void erase(int row, int from, int to);
  // Packs the current colours into one VGA attribute byte: foreground in bits 0 to 2, bold in 3,
  // background in 4 to 6 and blink in 7. The starting colours 7 on 0 give 07h; bold 7 on 1 gives
  // 1Fh.
  uint8_t attribute() const {
    return static_cast<uint8_t>((blink_ ? kBlinkBit : 0) | (background_ & 7) << 4 |
                                (bold_ ? kBrightBit : 0) | (foreground_ & 7));
  }
  // Creates every row up to the one asked for, filled with spaces in the default attribute, so
  // rows the cursor skipped over come out blank. Adding rows can move the vector's storage, so a
  // reference from an earlier call must not be kept.
  Bytes& row_cells(int row) {
    while (static_cast<int>(rows_.size()) <= row) {
      Bytes blank(kColumns * 2);
      for (size_t i = 0; i < blank.size(); i += 2) {
        blank[i] = kSpace;
        blank[i + 1] = kDefaultAttribute;
      }
      rows_.push_back(std::move(blank));
    }
    return rows_[static_cast<size_t>(row)];
  }

  int page_rows_;
  std::vector<Bytes> rows_;
  int used_rows_ = 0;
  int row_ = 0, column_ = 0;
  int saved_row_ = 0, saved_column_ = 0;
  bool wrap_pending_ = false;  // a character was written in column 79
  int foreground_ = 7, background_ = 0;
  bool bold_ = false, blink_ = false;
};

void Canvas::print(uint8_t code) {
  // The wrap put off by a character in the last column happens now, before the row check, so a
  // wrap off the bottom of the page is caught as well.
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 0;
    ++row_;
  }
  // On a page of 25 rows the valid rows are 0 to 24, so a character at row_ 25 is refused and
  // reported as row 26.
  if (row_ >= page_rows_) {
    throw ImportError("the text runs past row " + std::to_string(page_rows_) +
                      ", the last its slot holds: it reaches row " + std::to_string(row_ + 1));
  }
  Bytes& cells = row_cells(row_);
  cells[static_cast<size_t>(column_) * 2] = code;
  cells[static_cast<size_t>(column_) * 2 + 1] = attribute();
  used_rows_ = std::max(used_rows_, row_ + 1);
  // The cursor stays on the last column until the next character, so that a
  // full 80-column line followed by CR LF does not leave an empty row.
  if (column_ == kColumns - 1) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void Canvas::erase(int row, int from, int to) {
  // Erasing never creates a row: one that does not exist yet, or lies below the page, is left
  // alone.
  if (row >= page_rows_ || row >= static_cast<int>(rows_.size())) return;
  Bytes& cells = row_cells(row);
  for (int column = from; column <= to; ++column) {
    cells[static_cast<size_t>(column) * 2] = kSpace;
    // An erased cell keeps only the current background; the mask 70h drops the foreground, bold
    // and blink.
    cells[static_cast<size_t>(column) * 2 + 1] = static_cast<uint8_t>(attribute() & 0x70);
  }
}

void Canvas::select_graphic_rendition(const std::vector<int>& parameters) {
  if (parameters.empty()) {
    foreground_ = 7, background_ = 0, bold_ = false, blink_ = false;
    return;
  }
  // Codes apply from left to right, so 0;1 ends up bold and 1;0 does not. Codes not listed are
  // skipped.
  for (const int p : parameters) {
    if (p == 0) {
      foreground_ = 7, background_ = 0, bold_ = false, blink_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 5 || p == 6) {
      blink_ = true;
    } else if (p == 7) {
      std::swap(foreground_, background_);
    } else if (p == 22) {
      bold_ = false;
    } else if (p == 25) {
      blink_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = kAnsiVgaColour[p - 30];
    } else if (p == 39) {
      foreground_ = 7;
    } else if (p >= 40 && p <= 47) {
      background_ = kAnsiVgaColour[p - 40];
    } else if (p == 49) {
      background_ = 0;
    } else if (p >= 90 && p <= 97) {
      // The foreground has only three bits of its own, so a bright colour is the base colour plus
      // the bold bit.
      foreground_ = kAnsiVgaColour[p - 90], bold_ = true;
    } else if (p >= 100 && p <= 107) {
      // Likewise a bright background borrows bit 7, the same bit that blink sets.
      background_ = kAnsiVgaColour[p - 100], blink_ = true;
    }
  }
}

void Canvas::control_sequence(uint8_t final_byte, const std::vector<int>& parameters,
                              bool private_mode) {
  if (private_mode) return;  // terminal modes such as ESC[?7h change nothing on the page
  // A parameter that is missing or 0 takes the fallback, so ESC[A and ESC[0A both move up one row.
  const auto arg = [&](size_t i, int fallback) {
    return i < parameters.size() && parameters[i] > 0 ? parameters[i] : fallback;
  };
  const int max_row = page_rows_ + 1;  // the cursor may rest just below the page
  switch (final_byte) {
    case 'A':  // cursor up
      row_ = std::max(0, row_ - arg(0, 1));
      break;
    case 'B':  // cursor down
      row_ = std::min(max_row, row_ + arg(0, 1));
      break;
    case 'C':  // cursor forward
      column_ = std::min(kColumns - 1, column_ + arg(0, 1));
      break;
    case 'D':  // cursor back
      column_ = std::max(0, column_ - arg(0, 1));
      break;
    case 'H':
    case 'f':  // cursor position, 1-based
      row_ = std::min(max_row, arg(0, 1) - 1);
      column_ = std::min(kColumns - 1, arg(1, 1) - 1);
      break;
    case 'J':  // erase in display; 2 clears the page and homes the cursor
      if (arg(0, 0) == 2) {
        for (int row = 0; row < static_cast<int>(rows_.size()); ++row) erase(row, 0, kColumns - 1);
        row_ = column_ = 0;
      }
      break;
    case 'K':  // erase in line
      if (arg(0, 0) == 0) erase(row_, column_, kColumns - 1);
      if (arg(0, 0) == 1) erase(row_, 0, column_);
      if (arg(0, 0) == 2) erase(row_, 0, kColumns - 1);
      break;
    case 'm':
      select_graphic_rendition(parameters);
      break;
    case 's':
      saved_row_ = row_, saved_column_ = column_;
      break;
    case 'u':
      row_ = saved_row_, column_ = saved_column_;
      break;
    default:
      break;  // other sequences do not draw
  }
  wrap_pending_ = false;
}

void Canvas::draw(ByteView source) {
  const size_t size = content_length(source);
  size_t at = 0;
  while (at < size) {
    const uint8_t byte = source[at++];
    // The end-of-file mark stops the drawing; what follows it is not looked at.
    if (byte == kEndOfFile) break;
    if (byte == kEscape && at < size && source[at] == '[') {
      ++at;
      bool private_mode = false;
      if (at < size && (source[at] == '?' || source[at] == '=' || source[at] == '>')) {
        private_mode = true;
        ++at;
      }
      std::vector<int> parameters;
      int value = -1;  // -1: this parameter was left out
      while (at < size && ((source[at] >= '0' && source[at] <= '9') || source[at] == ';')) {
        if (source[at] == ';') {
          // A parameter left out before a semicolon is stored as 0 to keep the later ones in
          // place. ESC[;5H gives {0, 5}, which puts the cursor at row 0, column 4. Parameters past
          // the sixteenth are read but not kept.
          if (parameters.size() < kMaxParameters) parameters.push_back(std::max(value, 0));
          value = -1;
        } else {
          // The cap at 9999 applies after each digit, so the product stays far inside an int
          // however many digits follow.
          value = std::min(std::max(value, 0) * 10 + (source[at] - '0'), 9999);
        }
        ++at;
      }
      if (value >= 0 && parameters.size() < kMaxParameters) parameters.push_back(value);
      while (at < size && source[at] >= 0x20 && source[at] < 0x40) ++at;  // intermediates
      // A sequence cut off before its final byte ends the drawing without taking effect.
      if (at >= size) break;
      control_sequence(source[at++], parameters, private_mode);
      continue;
    }
    switch (byte) {
      case kCarriageReturn:
        column_ = 0;
        wrap_pending_ = false;
        break;
      case kLineFeed:
        // A line feed also returns to column 0, so files with bare LF line ends are laid out like
        // those with CR LF.
        column_ = 0;
        // The row is capped just below the page instead of refused, so blank lines after the last
        // text are harmless.
        row_ = std::min(page_rows_ + 1, row_ + 1);
        wrap_pending_ = false;
        break;
      case kTab:
        if (wrap_pending_) break;
        // Moves to the next multiple of kTabStop without touching the cells it passes; with stops
        // of 8, column 10 goes to 16.
        column_ = std::min(kColumns - 1, (column_ / kTabStop + 1) * kTabStop);
        break;
      case kBackspace:
        column_ = std::max(0, column_ - 1);
        wrap_pending_ = false;
        break;
      case kEscape:
        break;  // a lone escape draws nothing
      default:
        print(byte);
        break;
    }
  }
}

Bytes Canvas::result() const {
  Bytes out;
  out.reserve(static_cast<size_t>(used_rows_) * kColumns * 2);
  for (int row = 0; row < used_rows_; ++row) {
    // The index is valid because print creates a row before it raises used_rows_ to include it.
    const Bytes& cells = rows_[static_cast<size_t>(row)];
    out.insert(out.end(), cells.begin(), cells.end());
  }
  return out;
}

}  // namespace

Bytes import_ansi(ByteView source, uint32_t page_rows) {
  Canvas canvas(page_rows);
  canvas.draw(source);
  return canvas.result();
}

}  // namespace zeb4::tool
