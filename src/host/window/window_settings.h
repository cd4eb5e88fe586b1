// What the window remembers between runs: its size and whether it was full
// screen, in a small text file in the user's config folder
// ($XDG_CONFIG_HOME/zeb4/window.conf, else ~/.config/zeb4/window.conf):
//
//   width 1280
//   height 960
//   fullscreen no
//   volume 80
//
// A file that is missing, unreadable or damaged is ignored, as is one that is
// no regular file (a FIFO is never waited on) or is a link; the file is
// replaced atomically through the outputs' safe path (io/files.h), and a link
// at its name is refused rather than written through.
#pragma once

#include <filesystem>
#include <optional>

namespace zeb4::host {

struct WindowSettings {
  int width = 0;  // the window's size when not full screen, in window units
  int height = 0;
  bool fullscreen = false;
  int volume = -1;  // the reader's sound level in percent; -1 when not known (older files)
  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

inline constexpr int kSmallestWindowWidth = 320;
inline constexpr int kSmallestWindowHeight = 240;
inline constexpr int kLargestWindowSide = 16384;

// The settings file's path, or empty when there is no home to keep it in.
std::filesystem::path window_settings_path();

std::optional<WindowSettings> load_window_settings(const std::filesystem::path& path);
// Throws platform::HostError when the file cannot be written.
void save_window_settings(const std::filesystem::path& path, const WindowSettings& settings);

}  // namespace zeb4::host
