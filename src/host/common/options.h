// The zeb4 command line: host options and the DOS command tail.
//
// Words that start with "--" (and "-h", "-V") are host options and are
// removed; the remaining words, each preceded by one blank, form the DOS
// command tail ("zeb4 nosb" gives " nosb"). A lone "--" ends the host
// options. An option's value follows it as the next word or after "=".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/start_at.h"
#include "platform/machine.h"

namespace zeb4::host {

// The window's sound level is a percentage: 0 (silent) to this (full).
inline constexpr int kLargestVolumePercent = 100;

struct HostOptions {
  bool headless = false;
  bool real_time = false;  // headless: real time and real sleeps
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> wav;
  double max_time_s = 3600.0;
  int scale = 0;  // 0: choose from the desktop size
  bool integer_scale = false;
  bool fullscreen = false;
  bool help = false;
  bool version = false;
  uint16_t sb_base = platform::kDefaultSoundCardBase;
  uint8_t sb_irq = platform::kDefaultSoundCardIrq;
  bool no_sound_card = false;
  bool report = false;        // window: print frame and audio figures at the end
  int volume = 100;           // window: output level in percent; the card's stream is untouched
  bool volume_given = false;  // else the window starts at the level it last closed with
  uint16_t vbe_granularity_kb = 64;
  std::filesystem::path dos_directory = ".";
  bool dos_directory_given = false;  // --dir: its container, or none
  // --container: the file the magazine opens as its container, whatever its name.
  std::optional<std::filesystem::path> container;
  std::string command_tail;
  control::StartAt start;  // --start-at: where the reader is put (default: the intro)
};

// One host option as --help and the README list it.
struct HostOption {
  std::string_view name;        // "--scale"
  std::string_view short_name;  // "-h", or empty
  std::string_view argument;    // "N", or empty for an option that takes no value
  std::string_view help;        // --help's text; '\n' breaks its lines
  std::string_view section;     // --help's heading ("Headless"), empty for the first
};

// Every option, in --help's order.
std::vector<HostOption> host_options();

// Throws platform::HostError naming the offending option.
HostOptions parse_command_line(const std::vector<std::string>& args);

// The machine configuration these options ask for (time mode is the host's).
platform::MachineConfig machine_config(const HostOptions& options);

std::string usage_text();

}  // namespace zeb4::host
