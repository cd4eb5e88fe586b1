// Module files built in code, and a machine whose DOS directory holds them.
#pragma once

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/main_sequence.h"
#include "platform/host_link.h"
#include "platform/machine.h"

namespace zeb4::music::test {

// Builds module files byte by byte and runs a machine against them. A test fills ModFile with
// cells and samples, bytes() lays it out as a file, TempDir::write stores that in a private
// directory, and config_in points the machine's DOS at it. CaptureHost gathers the sound and text
// that come out. The TempDir has to outlive the machine's use of it, because its destructor
// deletes the files.
struct ModSample {
  std::vector<uint8_t> bytes;  // an even number of them
  uint8_t volume = 64;
  uint16_t loop_start = 0;    // bytes
  uint16_t loop_length = 0;   // bytes
  uint16_t length_words = 0;  // 0: bytes.size() / 2
};

struct ModFile {
  std::string signature = "M.K.";  // anything else: the 15-sample layout, without one
  uint8_t song_length = 1;
  uint8_t restart = 127;
  std::array<uint8_t, 128> order{};
  std::vector<std::array<uint8_t, 1024>> patterns = std::vector<std::array<uint8_t, 1024>>(1);
  std::vector<ModSample> samples;  // sample 1 first

  bool fifteen() const { return signature != "M.K." && signature != "FLT4"; }

  void cell(int pattern, int row, int channel, uint16_t period, uint8_t sample = 0,
            uint8_t effect = 0, uint8_t parameter = 0) {
    // Grows before the pointer below is taken, since resize may move the patterns; added patterns
    // are all zero.
    if (patterns.size() <= size_t(pattern)) patterns.resize(size_t(pattern) + 1);
    uint8_t* c = &patterns[size_t(pattern)][size_t(row) * 16 + size_t(channel) * 4];
    // The sample number is split over two bytes: sample 0x12, period 428 (0x1ac) and effect 0xe
    // give 11 ac 2e. The period must stay below 4096, or its top bits run into the sample's.
    c[0] = static_cast<uint8_t>((sample & 0xf0) | (period >> 8));
    c[1] = static_cast<uint8_t>(period);
    c[2] = static_cast<uint8_t>((sample & 0x0f) << 4 | (effect & 0x0f));
    c[3] = parameter;
  }

  std::vector<uint8_t> bytes() const {
    const int records = fifteen() ? 15 : 31;
    std::vector<uint8_t> b(20, 'T');
    const auto put16 = [&](size_t v) {
      b.push_back(static_cast<uint8_t>(v >> 8));
      b.push_back(static_cast<uint8_t>(v));
    };
    for (int k = 0; k < records; ++k) {
      // A record without a sample gets length 0 and volume 64, so the header keeps its fixed size:
      // 20 + 31 * 30 + 2 + 128 + 4 = 1084 bytes, or 600 with 15 records.
      const ModSample s = size_t(k) < samples.size() ? samples[size_t(k)] : ModSample{};
      for (int i = 0; i < 22; ++i) b.push_back('n');
      // A non-zero length_words lets the header claim a length other than that of the stored
      // bytes.
      put16(s.length_words != 0 ? s.length_words : s.bytes.size() / 2);
      b.push_back(0);  // finetune
      b.push_back(s.volume);
      // The file counts in words, so an odd byte offset rounds down: 41 becomes 20.
      put16(s.loop_start / 2u);
      put16(s.loop_length / 2u);
    }
    b.push_back(song_length);
    b.push_back(restart);
    b.insert(b.end(), order.begin(), order.end());
    if (!fifteen()) b.insert(b.end(), signature.begin(), signature.end());
    for (const auto& p : patterns) b.insert(b.end(), p.begin(), p.end());
    for (const auto& s : samples) b.insert(b.end(), s.bytes.begin(), s.bytes.end());
    return b;
  }
};

// Captures what the DSP plays and what DOS prints.
class CaptureHost final : public platform::HostLink {
 public:
  platform::Nanos next_service_time() override { return platform::kNever; }
  void service(platform::Machine&) override {}
  void sleep_until(platform::Nanos) override {}
  void audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz, platform::Nanos) override {
    audio.insert(audio.end(), samples, samples + count);
    rate = rate_hz;
  }
  void console_out(char c) override { console += c; }

  std::vector<uint8_t> audio;
  uint32_t rate = 0;
  std::string console;
};

// A directory of its own for each test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    // The process id keeps parallel test runs apart, the counter separates directories within one
    // process.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zeb4-music-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // With an error_code, a failed removal does not throw a filesystem error out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

// As the magazine's start-up does: the program's block shrinks to what it
// occupies, leaving the rest of conventional memory to the loader.
inline void shrink_program(platform::Machine& pc) {
  control::shrink_memory(pc);
}

inline platform::MachineConfig config_in(const TempDir& dir) {
  platform::MachineConfig config;
  config.time_mode = platform::TimeMode::kVirtual;
  config.dos_directory = dir.path();
  return config;
}

}  // namespace zeb4::music::test
