/*
 * Turns the text of an input script into a list of timed actions. Each line is split into words,
 * its first word is looked up in a command table, and that row's reader either fills in an action
 * or moves the script's clock. The clock exists only while parsing: waits and taps advance it, and
 * other commands take the time it has reached. An error in a line stops the parse with a HostError
 * that names the script and the line.
 */
#include "host/common/script.h"

#include "io/decimal.h"
#include "io/files.h"
#include "io/printable.h"

namespace zeb4::host {
namespace {

using platform::HostError;
using platform::Nanos;

// Longest single wait: a day of machine time.
constexpr long long kLongestWaitMs = 24LL * 3600 * 1000;
constexpr long long kLongestRunMs = kLongestRunSeconds * 1000;
// Largest mouse step in one command: the INT 33h counters are 16-bit.
constexpr int kLargestMickeys = 32767;
// More notches than anyone turns at once; each is a tap of about 55 ms.
constexpr int kLargestNotches = 1000;

// The carriage return counts as a blank so that lines ending in CR LF parse like those ending in
// LF.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The words of a line, up to a '#' that starts a comment. A word in double
// quotes may hold blanks and '#' ("my shot.png"); inside quotes a backslash
// makes the quote or backslash after it a plain character. False for a quote that is not closed.
bool split_words(std::string_view line, std::vector<std::string>& words) {
  // The caller reuses one vector for all lines, so the words of the line before must go.
  words.clear();
  size_t i = 0;
  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') return true;
    std::string word;
    if (line[i] == '"') {
      for (++i;; ++i) {
        if (i == line.size()) return false;
        if (line[i] == '"') break;
        // Before any other character a backslash stands for itself: "a\b" keeps it, while "a\"b"
        // gives a"b.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          ++i;
        }
        word += line[i];
      }
      ++i;
      // A closing quote must end the word, so "a"b is refused as well; a blank, a '#' or the end
      // of the line may follow.
      if (i < line.size() && !is_blank(line[i]) && line[i] != '#') return false;
    } else {
      // A quote inside an unquoted word is a plain character, but a '#' ends the word even without
      // a blank before it.
      const size_t start = i;
      while (i < line.size() && !is_blank(line[i]) && line[i] != '#') ++i;
      word.assign(line.substr(start, i - start));
    }
    words.push_back(std::move(word));
  }
}

// Gives a command checked access to the words of one line and reports errors with the line's
// number. It keeps a view of the name and a reference to the words, so both must outlive it, and
// the words must not be split anew while it is in use.
class LineParser {
 public:
  LineParser(std::string_view name, int line, const std::vector<std::string>& words)
      : name_(name), line_(line), words_(words) {}

  [[noreturn]] void fail(const std::string& why) const {
    throw HostError(io::printable_name(name_) + " line " + std::to_string(line_) + ": " + why);
  }

  // The command itself is word 0 and is not counted; there must be at least that word, or the
  // subtraction wraps. Three arguments to tap give "tap takes 1 or 2 arguments, got 3". The "or"
  // wording suits only commands whose two limits are neighbours.
  void expect_arguments(size_t least, size_t most) const {
    size_t given = words_.size() - 1;
    if (given < least || given > most) {
      std::string want = least == most ? std::to_string(least)
                                       : std::to_string(least) + " or " + std::to_string(most);
      fail(std::string(words_[0]) + " takes " + want + " argument" + (most == 1 ? "" : "s") +
           ", got " + std::to_string(given));
    }
  }

  // The index is not checked: readers rely on expect_arguments having run.
  const std::string& word(size_t i) const { return words_[i]; }
  size_t size() const { return words_.size(); }

  // fail() does not return, so the value is used only when neither error was reported. "mouse
  // 40000 0" stops with "out of range (-32767 to 32767): 40000".
  long long integer(size_t i, long long lowest, long long highest) const {
    const std::string_view text = words_[i];
    const io::ParsedNumber number = io::parse_integer(text, lowest, highest);
    if (number.error == io::NumberError::kNotANumber) {
      fail("not a number: '" + io::printable(text) + "'");
    }
    if (number.error == io::NumberError::kOutOfRange) {
      fail("out of range (" + std::to_string(lowest) + " to " + std::to_string(highest) +
           "): " + io::printable(text));
    }
    return number.value;
  }

  KeyCode key(size_t i) const {
    auto code = key_from_name(words_[i]);
    if (!code) fail("unknown key '" + io::printable(words_[i]) + "'");
    return *code;
  }

  // Moves the script's clock on by `ms`, refusing a script that runs longer
  // than the longest run.
  void advance(long long& now_ms, long long ms) const {
    // Compared by subtraction, so that the sum cannot overflow: the clock starts at 0, and this
    // check keeps it at or below the limit. A script that ends exactly on the limit is accepted.
    if (ms > kLongestRunMs - now_ms) {
      fail("the script runs longer than " + std::to_string(kLongestRunSeconds) + " seconds");
    }
    now_ms += ms;
  }

 private:
  std::string_view name_;
  int line_;
  const std::vector<std::string>& words_;
};

// What a command does with its line: fills `a` and returns true for an
// action at the script's time, or moves the time on itself and returns false.
struct CommandContext {
  // `a` arrives with its time and line already set. `now_ms` is parse_script's own clock, so a
  // change to it holds for the lines that follow.
  const LineParser& p;
  Script& script;
  long long& now_ms;
  ScriptAction& a;
};
using ReadCommand = bool (*)(const CommandContext& c);

struct CommandRow {
  ScriptCommand about;
  size_t least, most;  // its arguments
  ReadCommand read;
};

// One row holds a command's help, its argument limits and its reader, so the list from
// script_commands() and the parser cannot disagree. The limits are checked before the reader runs;
// only an optional argument needs a size check of its own.
constexpr CommandRow kCommands[] = {
    {{"wait", "MS", "let the magazine run MS milliseconds"},
     1,
     1,
     [](const CommandContext& c) {
       c.p.advance(c.now_ms, c.p.integer(1, 0, kLongestWaitMs));
       return false;
     }},
    {{"press", "KEY", "make: the key goes down"},
     1,
     1,
     [](const CommandContext& c) {
       c.a.kind = ActionKind::kPress;
       c.a.key = c.p.key(1);
       return true;
     }},
    {{"release", "KEY", "break: the key comes up"},
     1,
     1,
     [](const CommandContext& c) {
       c.a.kind = ActionKind::kRelease;
       c.a.key = c.p.key(1);
       return true;
     }},
    {{"tap", "KEY [MS]", "press, wait MS (default 40), release"},
     1,
     2,
     [](const CommandContext& c) {
       // One line makes two actions. With the clock at 100, "tap KEY 60" gives a press at 100 ms
       // and a release at 160 ms, and the next line starts at 160.
       c.a.kind = ActionKind::kPress;
       c.a.key = c.p.key(1);
       // The size includes the command, so more than 2 means that MS was given.
       long long hold = c.p.size() > 2 ? c.p.integer(2, 0, kLongestWaitMs) : kDefaultTapMs;
       // The press is stored here, before `a` is reused for the release, which parse_script
       // stores.
       c.script.actions.push_back(c.a);
       c.p.advance(c.now_ms, hold);
       c.a.kind = ActionKind::kRelease;
       // The time set by parse_script is that of the press, so it is worked out again after the
       // clock has moved.
       c.a.at = c.now_ms * platform::kNanosPerMilli;
       return true;
     }},
    {{"mouse", "DX DY", "move by DX, DY mickeys"},
     2,
     2,
     [](const CommandContext& c) {
       c.a.kind = ActionKind::kMouse;
       // The limits passed to integer() fit 16 bits, so the cast loses nothing.
       c.a.dx = static_cast<int16_t>(c.p.integer(1, -kLargestMickeys, kLargestMickeys));
       c.a.dy = static_cast<int16_t>(c.p.integer(2, -kLargestMickeys, kLargestMickeys));
       return true;
     }},
    {{"wheel", "N", "turn the mouse wheel N notches, toward the reader when positive"},
     1,
     1,
     [](const CommandContext& c) {
       c.a.kind = ActionKind::kWheel;
       c.a.notches = static_cast<int16_t>(c.p.integer(1, -kLargestNotches, kLargestNotches));
       return true;
     }},
    {{"button", "left|right down|up", "a mouse button goes down or comes up"},
     2,
     2,
     [](const CommandContext& c) {
       c.a.kind = ActionKind::kButton;
       if (c.p.word(1) == "left") {
         c.a.button = 0;
       } else if (c.p.word(1) == "right") {
         c.a.button = 1;
       } else {
         c.p.fail("button must be left or right, got '" + io::printable(c.p.word(1)) + "'");
       }
       if (c.p.word(2) == "down") {
         c.a.down = true;
       } else if (c.p.word(2) == "up") {
         c.a.down = false;
       } else {
         c.p.fail("button state must be down or up, got '" + io::printable(c.p.word(2)) + "'");
       }
       return true;
     }},
    {{"shot", "FILE.png", "the frame as the screen shows it now"},
     1,
     1,
     [](const CommandContext& c) {
       c.a.kind = ActionKind::kShot;
       // The action does not hold its file name. Shots and states add to the same list in script
       // order, so the nth action of these two kinds goes with the nth name.
       c.script.captures.emplace_back(c.p.word(1));
       return true;
     }},
    {{"state", "FILE.json", "the machine state now"},
     1,
     1,
     [](const CommandContext& c) {
       c.a.kind = ActionKind::kState;
       c.script.captures.emplace_back(c.p.word(1));
       return true;
     }},
};

}  // namespace

std::vector<ScriptCommand> script_commands() {
  std::vector<ScriptCommand> rows;
  for (const CommandRow& row : kCommands) rows.push_back(row.about);
  return rows;
}

// A UTF-8 byte-order mark, which some editors put at a file's start.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Because the clock never runs back, the actions come out in order of time; those with no wait
// between them share one time and keep the order of their lines.
Script parse_script(std::string_view text, std::string_view name) {
  Script script;
  long long now_ms = 0;
  int line_number = 0;
  // Left in place, the mark would become part of the first word and make it an unknown command.
  size_t pos = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  std::vector<std::string> words;
  // The test includes the end of the text, so a last line without a newline is read too. After a
  // final newline this gives one more empty line, which is skipped.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++line_number;
    const bool closed = split_words(line, words);
    LineParser p(name, line_number, words);
    if (!closed) p.fail("a quoted word needs its closing quote, and a blank after it");
    // Blank and comment lines have been counted by now, so error messages match the line numbers
    // an editor shows.
    if (words.empty()) continue;
    const std::string& command = p.word(0);
    const CommandRow* row = nullptr;
    for (const CommandRow& candidate : kCommands) {
      if (command == candidate.about.name) row = &candidate;
    }
    if (!row) p.fail("unknown command '" + io::printable(command) + "'");
    p.expect_arguments(row->least, row->most);
    ScriptAction a;
    // Taken before the reader runs: a wait changes the time of later lines, not of its own.
    a.at = now_ms * platform::kNanosPerMilli;
    a.line = line_number;
    if (row->read({p, script, now_ms, a})) script.actions.push_back(a);
  }
  // The clock after the last line, so a wait at the end still lengthens the script beyond its last
  // action.
  script.end = now_ms * platform::kNanosPerMilli;
  return script;
}

// The file's bytes and the name last only for this call; the parser copies the words it keeps into
// strings and paths of their own.
Script load_script(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = io::read_regular_file(
        path, kLargestScriptBytes,
        "a script is at most " + std::to_string(kLargestScriptBytes) + " bytes");
  } catch (const io::FileError& e) {
    throw HostError(std::string("cannot read script ") + e.what());
  }
  return parse_script(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      path.string());
}

}  // namespace zeb4::host
