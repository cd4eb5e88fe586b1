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

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The words of a line, up to a '#' that starts a comment. A word in double
// quotes may hold blanks and '#' ("my shot.png"); inside quotes a backslash
// makes the quote or backslash after it a plain character. False for a quote that is not closed.
bool split_words(std::string_view line, std::vector<std::string>& words) {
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
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          ++i;
        }
        word += line[i];
      }
      ++i;
      if (i < line.size() && !is_blank(line[i]) && line[i] != '#') return false;
    } else {
      const size_t start = i;
      while (i < line.size() && !is_blank(line[i]) && line[i] != '#') ++i;
      word.assign(line.substr(start, i - start));
    }
    words.push_back(std::move(word));
  }
}

class LineParser {
 public:
  LineParser(std::string_view name, int line, const std::vector<std::string>& words)
      : name_(name), line_(line), words_(words) {}

  [[noreturn]] void fail(const std::string& why) const {
    throw HostError(io::printable_name(name_) + " line " + std::to_string(line_) + ": " + why);
  }

  void expect_arguments(size_t least, size_t most) const {
    size_t given = words_.size() - 1;
    if (given < least || given > most) {
      std::string want = least == most ? std::to_string(least)
                                       : std::to_string(least) + " or " + std::to_string(most);
      fail(std::string(words_[0]) + " takes " + want + " argument" + (most == 1 ? "" : "s") +
           ", got " + std::to_string(given));
    }
  }

  const std::string& word(size_t i) const { return words_[i]; }
  size_t size() const { return words_.size(); }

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

}  // namespace

// A UTF-8 byte-order mark, which some editors put at a file's start.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

Script parse_script(std::string_view text, std::string_view name) {
  Script script;
  long long now_ms = 0;
  int line_number = 0;
  size_t pos = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  std::vector<std::string> words;
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++line_number;
    const bool closed = split_words(line, words);
    LineParser p(name, line_number, words);
    if (!closed) p.fail("a quoted word needs its closing quote, and a blank after it");
    if (words.empty()) continue;
    const std::string& command = p.word(0);
    ScriptAction a;
    a.at = now_ms * platform::kNanosPerMilli;
    a.line = line_number;
    if (command == "wait") {
      p.expect_arguments(1, 1);
      p.advance(now_ms, p.integer(1, 0, kLongestWaitMs));
      continue;
    } else if (command == "press" || command == "release") {
      p.expect_arguments(1, 1);
      a.kind = command == "press" ? ActionKind::kPress : ActionKind::kRelease;
      a.key = p.key(1);
    } else if (command == "tap") {
      p.expect_arguments(1, 2);
      a.kind = ActionKind::kPress;
      a.key = p.key(1);
      long long hold = p.size() > 2 ? p.integer(2, 0, kLongestWaitMs) : kDefaultTapMs;
      script.actions.push_back(a);
      p.advance(now_ms, hold);
      a.kind = ActionKind::kRelease;
      a.at = now_ms * platform::kNanosPerMilli;
    } else if (command == "mouse") {
      p.expect_arguments(2, 2);
      a.kind = ActionKind::kMouse;
      a.dx = static_cast<int16_t>(p.integer(1, -kLargestMickeys, kLargestMickeys));
      a.dy = static_cast<int16_t>(p.integer(2, -kLargestMickeys, kLargestMickeys));
    } else if (command == "wheel") {
      p.expect_arguments(1, 1);
      a.kind = ActionKind::kWheel;
      a.notches = static_cast<int16_t>(p.integer(1, -kLargestNotches, kLargestNotches));
    } else if (command == "button") {
      p.expect_arguments(2, 2);
      a.kind = ActionKind::kButton;
      if (p.word(1) == "left") {
        a.button = 0;
      } else if (p.word(1) == "right") {
        a.button = 1;
      } else {
        p.fail("button must be left or right, got '" + io::printable(p.word(1)) + "'");
      }
      if (p.word(2) == "down") {
        a.down = true;
      } else if (p.word(2) == "up") {
        a.down = false;
      } else {
        p.fail("button state must be down or up, got '" + io::printable(p.word(2)) + "'");
      }
    } else if (command == "shot" || command == "state") {
      p.expect_arguments(1, 1);
      a.kind = command == "shot" ? ActionKind::kShot : ActionKind::kState;
      script.captures.emplace_back(p.word(1));
    } else {
      p.fail("unknown command '" + io::printable(command) + "'");
    }
    script.actions.push_back(a);
  }
  script.end = now_ms * platform::kNanosPerMilli;
  return script;
}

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
