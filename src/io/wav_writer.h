// Writes a sound card's output stream, unchanged, as an 8-bit unsigned mono
// WAV file. The samples go to a temporary beside the file; finishing fixes up
// the header's sizes and renames it over the file, so an existing file is
// replaced only by a whole WAV, and one that is never finished (a failed
// run) replaces nothing. A RIFF file's sizes are 32-bit: a stream that
// reaches 4 GiB stops there, and the file holds what its header says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "io/files.h"

namespace zeb4::io {

class WavWriter {
 public:
  // The rate written when no sample ever arrives: the DSP's 16,129 Hz.
  static constexpr uint32_t kDefaultRateHz = 1'000'000 / 62;
  static constexpr size_t kHeaderBytes = 44;
  // Samples reach the file in blocks of this size: with a write call per
  // few kilobytes, writing a long offline render cost as much as mixing it.
  static constexpr size_t kBufferBytes = 512 * 1024;
  // The most samples a WAV file holds: its RIFF size, which counts them with
  // 36 bytes of header and a pad byte, is 32-bit.
  static constexpr uint64_t kLargestSamples = 0xFFFF'FFFFull - (kHeaderBytes - 8) - 1;

  // `rate_hz` fixes the rate up front (0: the first write's rate). Throws
  // FileError when the file cannot be created or the rules refuse it (the
  // container, a device).
  // `largest_samples` lowers the limit, for tests.
  explicit WavWriter(const std::filesystem::path& path, const OutputRules& rules = {},
                     uint32_t rate_hz = 0, uint64_t largest_samples = kLargestSamples);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // The first call fixes the file's rate; a later change of rate is written
  // on at that first rate, since a WAV file has only one. Samples past the
  // limit are dropped: full() then tells.
  void write(const uint8_t* samples, size_t count, uint32_t rate_hz);
  // Fixes up the header and moves the file into place; throws FileError on a
  // write failure (with the system's reason), leaving any earlier file as it
  // was. Further calls do nothing. Destroyed unfinished, the writer removes
  // its temporary and leaves the earlier file.
  void finish();
  // The same, but the file is left to be moved into place with others
  // (commit_together); the WavWriter must outlive the commit.
  OutputFile& finish_writing();

  const std::filesystem::path& path() const { return path_; }
  // True once the file holds as many samples as a WAV file can.
  bool full() const { return samples_ >= largest_samples_; }
  uint64_t largest_samples() const { return largest_samples_; }

  uint64_t samples_written() const { return samples_; }
  uint32_t rate_hz() const { return rate_hz_; }
  // False once a write has failed (finish() then throws).
  explicit operator bool() const { return !failed_ && !(file_ && std::ferror(file_)); }

 private:
  void write_header();
  void note_failure();

  std::filesystem::path path_;
  std::unique_ptr<char[]> buffer_;  // the stream's buffer; outlives out_
  std::unique_ptr<OutputFile> out_;
  std::FILE* file_ = nullptr;  // out_'s stream
  uint32_t rate_hz_ = 0;
  uint64_t samples_ = 0;
  uint64_t largest_samples_ = kLargestSamples;
  bool failed_ = false;
  int error_ = 0;  // errno of the first failed write
};

}  // namespace zeb4::io
