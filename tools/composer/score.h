// The score: a readable description of one song, as the composer reads it.
// parse_score owns the format; the synthesiser and the module writer only read
// the records it returns.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeb4::composer {

inline constexpr int kChannels = 4;
inline constexpr int kRows = 64;
inline constexpr int kSampleSlots = 31;
inline constexpr int kMostVolume = 64;
inline constexpr int kNotes = 36;  // C-1 .. B-3, the replayer's period table

// The replayer's period table, low to high pitch; note index 0 is C-1.
inline constexpr std::array<uint16_t, kNotes> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// A refused score: the message names the file and line.
struct ScoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Cell {
  int note = -1;       // index into kPeriods, -1 = no note
  int sample = 0;      // 0 = none, else 1..31
  uint8_t effect = 0;  // effect number 0..15
  uint8_t param = 0;
};

struct Instrument {
  std::string name;
  std::string kind;                          // kick, snare, hat, tone
  std::map<std::string, double> values;      // key=value parameters
  std::map<std::string, std::string> words;  // key=word parameters (wave=saw)
  int line = 0;
};

struct Pattern {
  std::string name;
  std::array<Cell, kRows * kChannels> cells{};  // row-major, channel 1 first
};

struct Score {
  std::string file;
  std::string title;
  std::array<std::optional<Instrument>, kSampleSlots> samples{};
  std::vector<Pattern> patterns;  // in the order of first use in the order list
  std::vector<int> order;         // indexes into patterns
  std::optional<int> restart;     // none: play once and hold on the last row
  std::optional<long> limit;      // largest module the song's slot takes
};

Score parse_score(const std::string& text, const std::string& file_name);

}  // namespace zeb4::composer
