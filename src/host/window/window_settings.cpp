/*
 * Finds, reads and writes the window's settings as lines of a key, one space and a value. Loading
 * is all or nothing: a bad value under a known key, or a missing width, height or fullscreen,
 * gives no settings at all, while a missing volume just stays -1. Saving checks no ranges, so
 * callers keep to the limits that loading enforces. A file that cannot be used is an empty result
 * when loading, but a failure to save is thrown as HostError.
 */
#include "host/window/window_settings.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/common/options.h"
#include "io/files.h"
#include "io/printable.h"
#include "platform/types.h"

namespace zeb4::host {
namespace {

using platform::HostError;

// A settings file is a few dozen bytes; anything far larger is not one.
constexpr uint64_t kLargestFile = 4096;

// The end check makes the number fill the whole text: "1280" passes, while "1280 ", "1280px" and
// an empty text do not. Both bounds are inclusive, so with a smallest side of 320, 319 is refused
// and 320 and 16384 are taken.
std::optional<int> parse_side(std::string_view text, int smallest) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < smallest || value > kLargestWindowSide) return std::nullopt;
  return value;
}

}  // namespace

std::filesystem::path window_settings_path() {
  // XDG_CONFIG_HOME counts only as an absolute path.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path folder;
  // An empty or relative value falls through to HOME, just as an unset one does.
  if (config && *config && std::filesystem::path(config).is_absolute()) {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return folder / "zeb4" / "window.conf";
}

std::optional<WindowSettings> load_window_settings(const std::filesystem::path& path) {
  // A FIFO, a device, a link or an oversized file is no settings file: it is
  // ignored without waiting on it.
  std::string text;
  try {
    const std::vector<uint8_t> bytes =
        io::read_regular_file(path, kLargestFile, "", io::Links::kRefuse);
    text.assign(bytes.begin(), bytes.end());
  } catch (const io::FileError&) {
    return std::nullopt;
  }

  std::optional<int> width, height;
  std::optional<bool> fullscreen;
  int volume = -1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    // A last line without a newline still counts; pos then passes the end of the text and the loop
    // stops.
    if (eol == std::string::npos) eol = text.size();
    std::string_view line(text.data() + pos, eol - pos);
    pos = eol + 1;
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // The value starts right after the first space, so a second space belongs to it and "width
    // 1280" is refused.
    const std::string_view key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "width") {
      width = parse_side(value, kSmallestWindowWidth);
      if (!width) return std::nullopt;
    } else if (key == "height") {
      height = parse_side(value, kSmallestWindowHeight);
      if (!height) return std::nullopt;
    } else if (key == "fullscreen") {
      if (value != "yes" && value != "no") return std::nullopt;
      fullscreen = value == "yes";
    } else if (key == "volume") {
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), volume);
      if (error != std::errc{} || end != value.data() + value.size() || volume < 0 ||
          volume > kLargestVolumePercent) {
        return std::nullopt;
      }
    }
    // Other keys are left for later versions.
  }
  // This asks whether fullscreen was given, not what it says: "fullscreen no" passes.
  if (!width || !height || !fullscreen) return std::nullopt;
  return WindowSettings{*width, *height, *fullscreen, volume};
}

void save_window_settings(const std::filesystem::path& path, const WindowSettings& settings) {
  const std::string text =
      "# ZEB-4 window, written when it closes\nwidth " + std::to_string(settings.width) +
      "\nheight " + std::to_string(settings.height) + "\nfullscreen " +
      (settings.fullscreen ? "yes" : "no") + "\n" +
      (settings.volume >= 0 ? "volume " + std::to_string(settings.volume) + "\n" : std::string());
  // Folders that exist already are no error here.
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    throw HostError("cannot make " + io::printable_name(path.parent_path().string()) + ": " +
                    error.message());
  }
  // Through a temporary of its own, never through a link planted at the
  // file's name or the temporary's.
  io::OutputRules rules;
  rules.follow_link = false;
  try {
    io::write_output_file(path, text.data(), text.size(), rules);
  } catch (const io::FileError& e) {
    // Rethrown as HostError, so that callers have one type to catch.
    throw HostError(e.what());
  }
}

}  // namespace zeb4::host
