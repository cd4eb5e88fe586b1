// Ten minutes of machine time on the default magazine: the sound card's
// stream keeps its rate the whole way, and the run's memory stays flat.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include "host/headless/headless_host.h"
#include "test_files.h"

namespace zeb4::host {
namespace {

constexpr double kDspRateHz = 1'000'000.0 / 62;  // time constant C2h
constexpr double kRingSamples = 2048;
constexpr long kWavHeaderBytes = 44;

long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(Soak, TenMinutesKeepTheStreamsRateAndTheMemoryFlat) {
  const std::filesystem::path container = std::filesystem::path(ZEB4_BINARY_DIR) / "ZEB-4.EXE";
  if (!std::filesystem::exists(container)) GTEST_SKIP() << "the default magazine is not built";
  testing::ScratchDir dir;
  std::filesystem::copy_file(container, dir / "ZEB-4.EXE");
  const auto run = [&](double seconds) {
    HostOptions options;
    options.headless = true;
    options.dos_directory = dir.path();
    options.max_time_s = seconds;
    options.wav = dir / "soak.wav";
    EXPECT_EQ(run_headless(options), 124);  // the magazine waits at its first picture
    return static_cast<double>(std::filesystem::file_size(dir / "soak.wav") - kWavHeaderBytes);
  };
  const double short_run = run(60);
  const long peak_after_short = peak_rss_kb();
  const double samples = run(600);
  const long growth_kb = peak_rss_kb() - peak_after_short;

  // The card starts within moments of the start; nothing is lost or doubled.
  EXPECT_NEAR(samples, kDspRateHz * 600, kRingSamples);
  EXPECT_NEAR(short_run, kDspRateHz * 60, kRingSamples);
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer holds freed blocks in quarantine, so the peak grows with
  // any allocation at all; its leak check at exit covers this build instead.
  (void)growth_kb;
#else
  EXPECT_LT(growth_kb, 1024) << "peak memory grew by " << growth_kb << " KB";
#endif
}

}  // namespace
}  // namespace zeb4::host
