// Reads the score format described in tools/composer/README.md.
#include "score.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace zeb4::composer {
namespace {

// Turns score text into a Score record, or throws a ScoreError naming the file and line.
// parse_score hands the text to a Parser, which takes the logical lines from top to bottom and
// lets directive() pick a handler by the first word. Steps become cells in track(), pattern()
// transposes, scales and lays out the tracks, and order() copies the patterns it names into the
// result. It is a single pass over shared maps, so an alias, track or pattern has to stand above
// the line that uses it.
struct Line {
  // Where the directive starts in the file, counted from 1; errors in its continuation lines are
  // reported here too.
  int number = 0;
  std::string text;
};

// A track: the cells of up to 64 rows, written as steps of `step` rows.
struct Track {
  // Once track() has stored it, the count is a divisor of kRows, so place_track can build on it
  // without an empty case.
  std::vector<Cell> rows;
};

// Being noreturn, it can end a function that returns a value, and the code after a failed check
// can rely on that check.
[[noreturn]] void refuse(const std::string& file, int line, const std::string& what) {
  throw ScoreError(file + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Joins indented continuation lines to the directive above them and drops comments.
std::vector<Line> logical_lines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    // a comment starts with '#' at the start of a line or after a blank (F#2 is a note)
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
        raw.erase(i);
        break;
      }
    }
    // An empty line passes all_of as well, so raw[0] below exists. Blank and comment lines are
    // skipped without ending a directive: an indented line after them still joins it.
    if (std::all_of(raw.begin(), raw.end(), [](unsigned char c) { return std::isspace(c); })) {
      continue;
    }
    // An indented line with no directive above it starts a line of its own.
    if (std::isspace(static_cast<unsigned char>(raw[0])) && !lines.empty()) {
      lines.back().text += " " + raw;
    } else {
      lines.push_back({number, raw});
    }
  }
  return lines;
}

// The whole word must be the number: "12x" stops stoi after 2 of 3 characters and is refused. A
// leading sign is accepted, which piece_rows needs for "+5" and "-12".
int parse_int(const std::string& word, const std::string& file, int line, int low, int high) {
  try {
    size_t used = 0;
    const int value = std::stoi(word, &used, 10);
    if (used == word.size() && value >= low && value <= high) return value;
  } catch (const std::exception&) {
  }
  // Stands outside the try because ScoreError is a std::exception and the handler above would
  // swallow it. Words that are no number, overflow an int or miss the range all end here.
  refuse(
      file, line,
      "'" + word + "' is not a number from " + std::to_string(low) + " to " + std::to_string(high));
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "C-2", "F#1": an index into kPeriods, or -1 when the word is no note name.
int note_index(const std::string& word) {
  static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                             "F#", "G-", "G#", "A-", "A#", "B-"};
  // The length test comes first, so word[2] exists when it is read.
  if (word.size() != 3 || word[2] < '1' || word[2] > '3') return -1;
  for (int n = 0; n < 12; ++n) {
    // "C#2" matches n = 1 and gives (2 - 1) * 12 + 1 = 13, which is period 404 in kPeriods.
    if (word.compare(0, 2, kNames[n]) == 0) return (word[2] - '1') * 12 + n;
  }
  return -1;
}

class Parser {
 public:
  Parser(std::string file) : file_(std::move(file)) {}

  Score parse(const std::string& text) {
    score_.file = file_;
    for (const auto& line : logical_lines(text)) {
      line_ = line.number;
      directive(line.text);
    }
    if (score_.order.empty()) refuse(file_, line_, "the score has no order list");
    // The move empties the member, so a Parser is good for one parse.
    return std::move(score_);
  }

 private:
  void directive(const std::string& text) {
    // track, pattern and order lines carry their steps behind a colon
    const auto head = split(text.substr(0, text.find(':')));
    if (head.empty()) refuse(file_, line_, "a line that names no directive");
    const auto& first = head[0];
    // Other directives keep their colons, so that an alias can stand for a step such as
    // "C-2:1/C40".
    const bool listed = first == "track" || first == "pattern" || first == "order";
    const auto colon = listed ? text.find(':') : std::string::npos;
    auto words = split(text.substr(0, colon));
    const auto body = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    const std::string& key = words[0];
    if (key == "title") {
      score_.title = text.substr(text.find("title") + 5);
      // A title with no text finds no such character, and erasing up to npos leaves it empty.
      score_.title.erase(0, score_.title.find_first_not_of(' '));
    } else if (key == "limit" && words.size() == 2) {
      score_.limit = parse_int(words[1], file_, line_, 1084, 1 << 20);
    } else if (key == "restart" && words.size() == 2) {
      // "hold" stores nothing: an empty restart is how the Score says to play once and stay on the
      // last row.
      if (words[1] != "hold") score_.restart = parse_int(words[1], file_, line_, 0, 127);
    } else if (key == "alias" && words.size() == 3) {
      // Kept as raw text and read anew by step_cell at each use, so a bad alias is reported at the
      // track that uses it. A second alias of the same name replaces the first for the lines
      // below.
      aliases_[words[1]] = words[2];
    } else if (key == "sample" && words.size() >= 4) {
      sample(words);
    } else if (key == "track" && words.size() >= 2 && colon != std::string::npos) {
      track(words, split(body));
    } else if (key == "pattern" && words.size() == 2 && colon != std::string::npos) {
      pattern(words[1], split(body));
    } else if (key == "order" && words.size() == 1 && colon != std::string::npos) {
      order(split(body));
    } else {
      refuse(file_, line_, "unknown or malformed directive '" + key + "'");
    }
  }

  void sample(const std::vector<std::string>& words) {
    const int number = parse_int(words[1], file_, line_, 1, kSampleSlots);
    Instrument instrument;
    instrument.name = words[2];
    instrument.kind = words[3];
    instrument.line = line_;
    // The kind and the keys are taken as they come; synthesise() refuses those it doesn't know,
    // using the line stored above.
    for (size_t i = 4; i < words.size(); ++i) {
      const auto eq = words[i].find('=');
      if (eq == std::string::npos) refuse(file_, line_, "'" + words[i] + "' is not key=value");
      const auto name = words[i].substr(0, eq), value = words[i].substr(eq + 1);
      try {
        size_t used = 0;
        const double number_value = std::stod(value, &used);
        // Thrown for the handler just below: "0.5" is a number, while "saw" and "12ms" go to words
        // as text.
        if (used != value.size()) throw std::invalid_argument(value);
        instrument.values[name] = number_value;
      } catch (const std::exception&) {
        instrument.words[name] = value;
      }
    }
    if (score_.samples[number - 1]) refuse(file_, line_, "sample " + words[1] + " defined twice");
    score_.samples[number - 1] = std::move(instrument);
  }

  // One step of a track: ".", "^" (cut), "NOTE[:SS][/EFF][~]", ":SS", "/EFF[~]", or an alias.
  Cell step_cell(std::string token, int instrument, bool& hold) {
    hold = false;
    Cell cell;
    if (token == ".") return cell;
    if (token == "^") {
      // Effect C with the param left at 0 sets the volume to 0, which is the cut.
      cell.effect = 0xC;
      return cell;
    }
    // The mark has to go before the effect is measured, or "C20~" would count as four characters.
    if (!token.empty() && token.back() == '~') {
      hold = true;
      token.pop_back();
    }
    const auto slash = token.find('/');
    auto head = token.substr(0, slash);
    auto effect = slash == std::string::npos ? std::string() : token.substr(slash + 1);
    // The alias supplies the whole cell, and an effect after the slash then replaces its effect:
    // with "alias k C-2:1/C40", the step "k/C20" keeps note 12 and sample 1 but gets param 0x20 =
    // 32. The alias gets the track's instrument too, so it may leave out the sample.
    if (auto alias = aliases_.find(head); alias != aliases_.end()) {
      bool alias_hold = false;
      cell = step_cell(alias->second, instrument, alias_hold);
      hold = hold || alias_hold;
      head.clear();
    }
    if (!head.empty()) {
      const auto colon = head.find(':');
      const auto note = head.substr(0, colon);
      if (!note.empty()) {
        cell.note = note_index(note);
        if (cell.note < 0) refuse(file_, line_, "'" + token + "': no note C-1..B-3 called " + note);
        cell.sample = instrument;
      }
      if (colon != std::string::npos) {
        cell.sample = parse_int(head.substr(colon + 1), file_, line_, 1, kSampleSlots);
      }
      // Reached with 0 when a note has no ":SS" and its track has no "ins=", since parse_int
      // accepts samples from 1 up.
      if (cell.sample == 0) refuse(file_, line_, "'" + token + "' has a note but no sample");
    }
    if (!effect.empty()) {
      if (effect.size() != 3 || hex_digit(effect[0]) < 0 || hex_digit(effect[1]) < 0 ||
          hex_digit(effect[2]) < 0) {
        refuse(file_, line_, "'" + token + "': an effect is three hex digits");
      }
      cell.effect = static_cast<uint8_t>(hex_digit(effect[0]));
      cell.param = static_cast<uint8_t>(hex_digit(effect[1]) * 16 + hex_digit(effect[2]));
    }
    return cell;
  }

  void track(const std::vector<std::string>& words, const std::vector<std::string>& steps) {
    int instrument = 0, step = 1;
    for (size_t i = 2; i < words.size(); ++i) {
      if (words[i].rfind("ins=", 0) == 0) {
        instrument = parse_int(words[i].substr(4), file_, line_, 1, kSampleSlots);
      } else if (words[i].rfind("step=", 0) == 0) {
        step = parse_int(words[i].substr(5), file_, line_, 1, kRows);
      } else {
        refuse(file_, line_, "unknown track setting '" + words[i] + "'");
      }
    }
    Track track;
    for (const auto& token : steps) {
      if (token == "|") continue;  // bar line, for the reader
      bool hold = false;
      const Cell cell = step_cell(token, instrument, hold);
      track.rows.push_back(cell);
      // The note sounds on the first row of the step and isn't struck again. With step=4,
      // "C-2/C20~" gives one row with the note and C20, then three rows with C20 alone; without
      // "~" those three are empty.
      for (int r = 1; r < step; ++r) {
        Cell held;
        if (hold) held.effect = cell.effect, held.param = cell.param;
        track.rows.push_back(held);
      }
    }
    // The test for empty comes first because the remainder by 0 is undefined.
    if (track.rows.empty() || track.rows.size() > kRows || kRows % track.rows.size() != 0) {
      refuse(file_, line_,
             "track '" + words[1] + "' has " + std::to_string(track.rows.size()) +
                 " rows; a track has 64 rows or a divisor of 64, and repeats");
    }
    if (!tracks_.emplace(words[1], std::move(track)).second) {
      refuse(file_, line_, "track '" + words[1] + "' defined twice");
    }
  }

  // The volume a note of `sample` starts at: its `vol=`, or 64.
  int default_volume(int sample) {
    const auto& instrument = score_.samples[static_cast<size_t>(sample - 1)];
    if (!instrument)
      refuse(file_, line_,
             "a track's volume needs sample " + std::to_string(sample) + " defined above it");
    const auto vol = instrument->values.find("vol");
    return vol == instrument->values.end() ? kMostVolume : static_cast<int>(vol->second);
  }

  // A track played at `percent` of its volume: every note without an effect
  // gets a C at that share of its sample's volume, and every C is scaled.
  // Notes that carry another effect keep their sample's volume.
  void scale_volume(Cell& cell, int percent) {
    const auto scaled = [&](int volume) {
      // Adding 50 rounds to the nearest whole: 64 at 70 percent is (4480 + 50) / 100 = 45. The cap
      // matters above 100 percent, where 64 at 150 would give 96.
      return static_cast<uint8_t>(std::min(kMostVolume, (volume * percent + 50) / 100));
    };
    if (cell.effect == 0xC) {
      cell.param = scaled(cell.param);
    } else if (cell.note >= 0 && cell.effect == 0 && cell.param == 0) {
      cell.effect = 0xC;
      cell.param = scaled(default_volume(cell.sample));
    }
  }

  // One piece of a channel: "name", "name+5", "name-12", any of them with
  // "%70" (at 70 percent of its volume): the track's rows as they sound.
  std::vector<Cell> piece_rows(const std::string& text) {
    const auto percent_sign = text.find('%');
    const std::string word = text.substr(0, percent_sign);
    const int percent = percent_sign == std::string::npos
                            ? 100
                            : parse_int(text.substr(percent_sign + 1), file_, line_, 0, 200);
    // The name ends at the first sign, so a track whose name contains "+" or "-" can't be reached
    // from a pattern.
    const auto sign = word.find_first_of("+-");
    const auto name = word.substr(0, sign);
    const int transpose =
        sign == std::string::npos ? 0 : parse_int(word.substr(sign), file_, line_, -35, 35);
    const auto found = tracks_.find(name);
    if (found == tracks_.end()) refuse(file_, line_, "no track called '" + name + "'");
    // A copy, so that "riff,riff+5" transposes the second piece from the stored track and other
    // patterns see it unchanged.
    std::vector<Cell> rows = found->second.rows;
    for (Cell& cell : rows) {
      if (cell.note >= 0) {
        cell.note += transpose;
        // "-12" takes C-2 from 12 to 0, which is C-1, but takes B-1 from 11 to -1, which is
        // refused.
        if (cell.note < 0 || cell.note >= kNotes) {
          refuse(file_, line_, "'" + word + "' moves a note out of C-1..B-3");
        }
      }
      // At 100 percent the cells stay as written: no C is added and no sample has to be defined
      // yet.
      if (percent != 100) scale_volume(cell, percent);
    }
    return rows;
  }

  // A channel: pieces joined by commas, laid end to end ("riff,riff+5,fill")
  // and repeated to fill the pattern, or "-" (silent channel).
  void place_track(Pattern& pattern, int channel, const std::string& text) {
    if (text == "-") return;
    std::vector<Cell> rows;
    // The bound includes text.size() so that a trailing comma yields an empty piece, which
    // piece_rows refuses as an unknown track.
    for (size_t from = 0; from <= text.size();) {
      const size_t comma = std::min(text.find(',', from), text.size());
      const auto piece = piece_rows(text.substr(from, comma - from));
      rows.insert(rows.end(), piece.begin(), piece.end());
      from = comma + 1;
    }
    // Each piece brings at least one row, so the remainder is defined. Pieces of 16, 16 and 32
    // rows fill the 64; three of 16 make 48 and are refused.
    if (rows.size() > kRows || kRows % rows.size() != 0) {
      refuse(file_, line_,
             "'" + text + "' has " + std::to_string(rows.size()) +
                 " rows; a channel has 64 rows or a divisor of 64, and repeats");
    }
    for (int row = 0; row < kRows; ++row) {
      pattern.cells[row * kChannels + channel] = rows[row % rows.size()];
    }
  }

  // "@ROW:CH=EFF": sets one cell's effect on top of the tracks.
  void place_effect(Pattern& pattern, const std::string& word) {
    const auto colon = word.find(':'), eq = word.find('=');
    if (colon == std::string::npos || eq == std::string::npos || eq < colon) {
      refuse(file_, line_, "'" + word + "' is not @ROW:CHANNEL=EFFECT");
    }
    const int row = parse_int(word.substr(1, colon - 1), file_, line_, 0, kRows - 1);
    const int channel = parse_int(word.substr(colon + 1, eq - colon - 1), file_, line_, 1, 4);
    bool hold = false;
    // The leading slash makes step_cell read the text purely as an effect, so no note or sample is
    // needed.
    const Cell effect = step_cell("/" + word.substr(eq + 1), 0, hold);
    // "@16:2=C20" lands on cell 16 * 4 + 2 - 1 = 65. The note and sample there stay.
    auto& cell = pattern.cells[row * kChannels + channel - 1];
    cell.effect = effect.effect;
    cell.param = effect.param;
  }

  void pattern(const std::string& name, const std::vector<std::string>& words) {
    Pattern pattern;
    pattern.name = name;
    int channel = 0;
    // Words apply from left to right and a track writes all 64 rows of its channel, so an "@" word
    // has to follow the track it changes. "-" also uses up a channel.
    for (const auto& word : words) {
      if (word[0] == '@') {
        place_effect(pattern, word);
      } else if (channel < kChannels) {
        place_track(pattern, channel++, word);
      } else {
        refuse(file_, line_, "pattern '" + name + "' names more than four tracks");
      }
    }
    if (channel != kChannels) refuse(file_, line_, "pattern '" + name + "' needs four tracks");
    // Checked here because emplace would keep the first pattern and say nothing.
    if (defined_.count(name)) refuse(file_, line_, "pattern '" + name + "' defined twice");
    defined_.emplace(name, std::move(pattern));
  }

  void order(const std::vector<std::string>& words) {
    for (const auto& word : words) {
      // "a b a" stores patterns a and b once and the order 0, 1, 0. Patterns that no order line
      // names stay out of the Score, and further order lines add to the list.
      auto used = std::find_if(score_.patterns.begin(), score_.patterns.end(),
                               [&](const Pattern& p) { return p.name == word; });
      if (used == score_.patterns.end()) {
        const auto found = defined_.find(word);
        if (found == defined_.end()) refuse(file_, line_, "no pattern called '" + word + "'");
        score_.patterns.push_back(found->second);
        // Taken again after push_back, which may move the vector's storage.
        used = score_.patterns.end() - 1;
      }
      score_.order.push_back(static_cast<int>(used - score_.patterns.begin()));
    }
  }

  std::string file_;
  // Number of the directive being handled, set by parse() before each one; the handlers pass it to
  // refuse().
  int line_ = 0;
  Score score_;
  std::map<std::string, std::string> aliases_;
  std::map<std::string, Track> tracks_;
  // Holds finished patterns until order() copies them into score_.
  std::map<std::string, Pattern> defined_;
};

}  // namespace

Score parse_score(const std::string& text, const std::string& file_name) {
  // A new Parser for each call, so no aliases or tracks carry over between scores.
  return Parser(file_name).parse(text);
}

}  // namespace zeb4::composer
