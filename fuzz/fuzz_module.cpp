// Arbitrary bytes as a module file: loaded through the machine's DOS
// services, then played for a few thousand ticks through fill output.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/main_sequence.h"
#include "music/music.h"
#include "music/music_state.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTicks = 3000;
constexpr uint16_t kRequest = 1024;

const fs::path& directory() {
  static const fs::path dir = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("zeb4-fuzz-module-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zeb4;
  {
    std::ofstream out(directory() / "FUZZ.MOD", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::MachineConfig config;
  config.dos_directory = directory();
  config.sound_card_present = false;
  platform::Machine pc(config);
  control::shrink_memory(pc);

  music::Music song;
  // Some inputs are read from behind a prefix, as the container holds modules.
  const uint32_t offset = size > 0 && data[0] == 'Z' ? 1 : 0;
  if (music::load_module(pc, song, "FUZZ.MOD", offset)) {
    song.mix_rate = size % 3 == 0 ? 8000 : 16000;
    music::reset_player(song);
    music::reset_mixer(song);
    std::vector<uint8_t> out(kRequest);
    for (int done = 0; done < kTicks;) {
      music::fill_output(pc, song, out.data(), kRequest);
      done += kRequest / std::max<int>(song.player.samples_per_tick, 1) + 1;
    }
  }
  music::free_module(pc, song);
  return 0;
}
