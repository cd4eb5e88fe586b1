// The module layout: title, 31 sample records, song length, restart byte,
// order table, "M.K.", the patterns, then the sample bytes.
#include "module_writer.h"

#include <algorithm>
#include <set>

#include "music/module_layout.h"

namespace zeb4::composer {
namespace {

using namespace music;  // the module layout

// Turns a parsed score and its samples into module bytes, or throws ScoreError when a rule is
// broken. write_module first checks the counts and the cells, then lets time_song walk the order
// list for the duration, and then lays out the bytes. Because the checks run first, timing and
// layout can take break rows, sample numbers and the restart position as valid. The size limit is
// tested last, when the whole module exists.
constexpr uint8_t kHoldRestart = 127;
constexpr int kMixRate = 16'000;

[[noreturn]] void refuse(const Score& score, const std::string& what) {
  throw ScoreError(score.file + ": " + what);
}

// Copies at most `size` characters and adds no terminator; a shorter text leaves the rest of its
// field at the zeros write_module filled in.
void put_text(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t size) {
  for (size_t i = 0; i < size && i < text.size(); ++i) out[at + i] = static_cast<uint8_t>(text[i]);
}

// High byte first: 300 is stored as 1, 44. Only the low 16 bits of the value are kept.
void put_word(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value);
}

// Effects the replayer does nothing with, and parameters it cannot take.
void check_cell(const Score& score, const Pattern& pattern, int row, const Cell& cell,
                int channel_note, const std::array<SampleData, kSampleSlots>& samples) {
  const auto where = "pattern '" + pattern.name + "' row " + std::to_string(row) + ": ";
  if (cell.effect == 7 || cell.effect == 8 || cell.effect == 0xE) {
    refuse(score, where + "effect " + std::to_string(cell.effect) + " does nothing here");
  }
  if (cell.effect == 0xC && cell.param > kMostVolume) refuse(score, where + "volume above 64");
  // The parameter is read as two decimal digits: 0x32 means row 32, while 0x64 gives 64, one too
  // many.
  if (cell.effect == 0xD && (cell.param >> 4) * 10 + (cell.param & 15) > 63) {
    refuse(score, where + "pattern break beyond row 63");
  }
  if (cell.effect == 0 && cell.param != 0) {
    // The larger nibble is the arpeggio's highest step: from note 30, 0x47 reaches 30 + 7 = 37,
    // past the last index 35.
    const int highest = std::max(cell.param >> 4, cell.param & 15);
    if (channel_note < 0 || channel_note + highest >= kNotes) {
      refuse(score, where + "arpeggio reaches beyond B-3 or has no note to start from");
    }
  }
  if (cell.sample != 0 && samples[cell.sample - 1].bytes.empty()) {
    refuse(score, where + "sample " + std::to_string(cell.sample) + " is not defined");
  }
  // The mixer would read past the end of a sample started behind it.
  if (cell.effect == 9 && cell.sample != 0 &&
      cell.param * 256u >= samples[cell.sample - 1].bytes.size()) {
    refuse(score, where + "sample offset beyond the end of sample " + std::to_string(cell.sample));
  }
}

// Plays the order list through the way the replayer does (B, D and F) and
// returns the song's duration; stops when it holds or comes back round.
Module time_song(const Score& score) {
  Module module;
  // Until an F changes them, 6 ticks of 16,000 / 50 = 320 samples make a row of 1,920 samples, or
  // 0.12 s.
  int speed = 6, samples_per_tick = kMixRate / 50;
  int position = 0, break_row = 0;
  std::set<std::pair<int, int>> visited;
  double samples = 0;
  const int length = static_cast<int>(score.order.size());
  const int restart = score.restart.value_or(kHoldRestart);
  while (true) {
    if (position >= length) {
      position = restart;
      if (position >= length) break;  // holds on the last row
    }
    // The same position entered at the same row means the song has come round. Entered at another
    // row it plays differently and is not a repeat, hence the pair.
    if (!visited.insert({position, break_row}).second) {
      module.repeats = true;
      break;
    }
    const Pattern& pattern = score.patterns[score.order[position]];
    // Advanced before the rows are read, so that a B among them can override it and a D alone
    // leads to the next position.
    ++position;
    int row = break_row;
    break_row = 0;
    for (; row < kRows; ++row) {
      bool leave = false;
      for (int c = 0; c < kChannels; ++c) {
        const Cell& cell = pattern.cells[row * kChannels + c];
        if (cell.effect == 0xF && cell.param >= 1 && cell.param < 32) speed = cell.param;
        if (cell.effect == 0xF && cell.param >= 32) {
          // A tempo of 125 gives (103 * 125) >> 8 = 50 ticks a second, so 320 samples per tick.
          samples_per_tick = kMixRate / ((103 * cell.param) >> 8);
        }
        if (cell.effect == 0xB) position = cell.param, leave = true;
        if (cell.effect == 0xD)
          break_row = (cell.param >> 4) * 10 + (cell.param & 15), leave = true;
      }
      // Added after all four channels are read, so a speed or tempo change already counts for its
      // own row, and the row that holds a B or D counts in full.
      samples += static_cast<double>(speed) * samples_per_tick;
      if (leave) break;
    }
  }
  module.seconds = samples / kMixRate;
  return module;
}

}  // namespace

Module write_module(const Score& score, const std::array<SampleData, kSampleSlots>& samples) {
  if (score.patterns.size() > kMostPatterns) {
    refuse(score, std::to_string(score.patterns.size()) + " patterns; the loader takes 63");
  }
  if (score.order.size() > size_t{kOrderCount}) refuse(score, "more than 128 order positions");
  if (score.restart && *score.restart >= static_cast<int>(score.order.size())) {
    refuse(score, "restart position beyond the order list (write 'restart hold')");
  }
  for (const auto& pattern : score.patterns) {
    // No note is known at the top of a pattern, so an arpeggio needs one in the same pattern and
    // channel, on its own row or above.
    std::array<int, kChannels> note{-1, -1, -1, -1};
    for (int row = 0; row < kRows; ++row) {
      for (int c = 0; c < kChannels; ++c) {
        const Cell& cell = pattern.cells[row * kChannels + c];
        if (cell.note >= 0) note[c] = cell.note;
        check_cell(score, pattern, row, cell, note[c], samples);
      }
    }
  }

  Module module = time_song(score);
  size_t sample_bytes = 0;
  for (const auto& s : samples) sample_bytes += s.bytes.size();
  auto& out = module.bytes;
  // Sized once and zeroed: unused order entries and short names need no further writing.
  out.assign(kHeaderBytes + score.patterns.size() * kPatternFileBytes + sample_bytes, 0);
  put_text(out, 0, score.title, kTitleBytes);
  for (int k = 0; k < kSampleSlots; ++k) {
    const auto& s = samples[k];
    const size_t record = kSampleRecordsAt + size_t{kSampleRecordBytes} * size_t(k);
    put_text(out, record, s.name, kSampleNameBytes);
    // Lengths are stored in two-byte words, which is why to_bytes rounds samples up to an even
    // size.
    put_word(out, record + kRecordLengthAt, static_cast<uint32_t>(s.bytes.size() / 2));
    out[record + kRecordVolumeAt] = s.bytes.empty() ? 0 : s.volume;
    put_word(out, record + kRecordLoopStartAt, s.loop_start / 2);
    // A sample without a loop gets a loop length of one word, not zero.
    put_word(out, record + kRecordLoopLengthAt, s.loop_length ? s.loop_length / 2 : 1);
  }
  out[kSongLengthAt] = static_cast<uint8_t>(score.order.size());
  out[kRestartAt] = static_cast<uint8_t>(score.restart.value_or(kHoldRestart));
  for (size_t i = 0; i < score.order.size(); ++i)
    out[kOrderTableAt + i] = static_cast<uint8_t>(score.order[i]);
  put_text(out, kSignatureAt, std::string(kSignatures[0]), kSignatureBytes);
  size_t at = kHeaderBytes;
  for (const auto& pattern : score.patterns) {
    for (const Cell& cell : pattern.cells) {
      const unsigned period = cell.note >= 0 ? kPeriods[cell.note] : 0;
      // The sample number is split over the first and third byte. Sample 17 with period 428
      // (0x1AC), effect C and parameter 0x20 becomes 0x11, 0xAC, 0x1C, 0x20.
      out[at++] = static_cast<uint8_t>((cell.sample & 0xF0) | (period >> 8));
      out[at++] = static_cast<uint8_t>(period);
      out[at++] = static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect);
      out[at++] = cell.param;
    }
  }
  for (const auto& s : samples) {
    std::copy(s.bytes.begin(), s.bytes.end(), out.begin() + static_cast<long>(at));
    at += s.bytes.size();
  }
  if (score.limit && static_cast<long>(out.size()) > *score.limit) {
    refuse(score, std::to_string(out.size()) + " bytes, more than the slot's " +
                      std::to_string(*score.limit));
  }
  return module;
}

}  // namespace zeb4::composer
