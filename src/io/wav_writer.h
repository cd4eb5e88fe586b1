// Writes a sound card's output stream, unchanged, as an 8-bit unsigned mono
// WAV file. The samples go to a temporary beside the file; finishing fixes up
// the header's sizes and renames it over the file, so an existing file is
// replaced only by a whole WAV.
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

  // `rate_hz` fixes the rate up front (0: the first write's rate). Throws
  // FileError when the file cannot be created or the rules refuse it (the
  // container, a device).
  explicit WavWriter(const std::filesystem::path& path, const OutputRules& rules = {},
                     uint32_t rate_hz = 0);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // The first call fixes the file's rate; a later change of rate is written
  // on at that first rate, since a WAV file has only one.
  void write(const uint8_t* samples, size_t count, uint32_t rate_hz);
  // Fixes up the header and moves the file into place; throws FileError on a
  // write failure, leaving any earlier file as it was. Further calls do nothing.
  void finish();

  uint64_t samples_written() const { return samples_; }
  uint32_t rate_hz() const { return rate_hz_; }
  // False once a write has failed (finish() then throws).
  explicit operator bool() const { return !failed_ && !(file_ && std::ferror(file_)); }

 private:
  void write_header();

  std::filesystem::path path_;
  std::unique_ptr<char[]> buffer_;  // the stream's buffer; outlives out_
  std::unique_ptr<OutputFile> out_;
  std::FILE* file_ = nullptr;  // out_'s stream
  uint32_t rate_hz_ = 0;
  uint64_t samples_ = 0;
  bool failed_ = false;
};

}  // namespace zeb4::io
