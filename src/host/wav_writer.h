// Writes the sound card's output stream, unchanged, as an 8-bit unsigned
// mono WAV file. The header's sizes are fixed up when the writer finishes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/types.h"

namespace zeb4::host {

class WavWriter {
 public:
  // The rate written when no sample ever arrives: the DSP's 16,129 Hz.
  static constexpr uint32_t kDefaultRateHz = 1'000'000 / 62;
  static constexpr size_t kHeaderBytes = 44;

  // Throws platform::HostError when the file cannot be created.
  explicit WavWriter(const std::filesystem::path& path);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // The first call fixes the file's rate; a later change of rate is written
  // on at that first rate, since a WAV file has only one.
  void write(const uint8_t* samples, size_t count, uint32_t rate_hz);
  // Fixes up the header and closes the file; throws HostError on a write
  // failure. Further calls do nothing.
  void finish();

  uint64_t samples_written() const { return samples_; }
  uint32_t rate_hz() const { return rate_hz_; }

 private:
  void write_header();

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  uint32_t rate_hz_ = 0;
  uint64_t samples_ = 0;
  bool failed_ = false;
};

}  // namespace zeb4::host
