/*
 * Splits the lookup in two: one function picks and reads the settings file from the environment,
 * the other parses its text without touching disk or environment. The first hands its text and
 * home folder to the second, then checks on disk that the result is a directory. A setting that
 * cannot be used gives an empty path, not an error.
 */
#include "host/window/pictures_folder.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace zeb4::host {
namespace {

constexpr std::string_view kPicturesKey = "XDG_PICTURES_DIR=";
constexpr std::string_view kHomePrefix = "$HOME";
// The file holds a dozen short lines.
constexpr std::streamsize kLargestUserDirsFile = 64 * 1024;

}  // namespace

std::filesystem::path pictures_folder_named(std::string_view user_dirs, const std::string& home) {
  std::filesystem::path found;
  size_t pos = 0;
  while (pos < user_dirs.size()) {
    size_t eol = user_dirs.find('\n', pos);
    if (eol == std::string_view::npos) eol = user_dirs.size();
    std::string_view line = user_dirs.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.starts_with(kPicturesKey)) continue;
    line.remove_prefix(kPicturesKey.size());
    // The value is quoted: "$HOME/Pictures" or "/an/absolute/path".
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    line = line.substr(1, line.size() - 2);
    std::string value;
    if (line.starts_with(kHomePrefix)) {
      // Without a home, "$HOME/Pictures" would become "/Pictures" and pass the absolute check
      // below.
      if (home.empty()) continue;
      value = home + std::string(line.substr(kHomePrefix.size()));
    } else {
      value = std::string(line);
    }
    // A later usable line replaces an earlier one, while a malformed one leaves it standing.
    found = std::filesystem::path(value).lexically_normal();
  }
  // Also catches the case of no usable line, since an empty path is not absolute.
  if (!found.is_absolute()) return {};
  // A Pictures folder of "$HOME/" means that there is none.
  if (!home.empty() && found == std::filesystem::path(home + "/").lexically_normal()) return {};
  // Normalising keeps a trailing slash, so "/home/u/" and "/home/u" compare unequal and each needs
  // its own test.
  if (!home.empty() && found == std::filesystem::path(home).lexically_normal()) return {};
  return found;
}

std::filesystem::path pictures_folder() {
  const char* home = std::getenv("HOME");
  const std::string home_folder = home ? home : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path config_folder;
  if (config && *config && std::filesystem::path(config).is_absolute()) {
    config_folder = config;
  } else if (!home_folder.empty()) {
    config_folder = std::filesystem::path(home_folder) / ".config";
  } else {
    return {};
  }
  std::ifstream in(config_folder / "user-dirs.dirs", std::ios::binary);
  if (!in) return {};
  std::string text(size_t(kLargestUserDirsFile), '\0');
  in.read(text.data(), kLargestUserDirsFile);
  // A file shorter than the buffer ends the read early; gcount() still tells how much arrived, and
  // the zero padding goes.
  text.resize(size_t(in.gcount()));
  std::filesystem::path folder = pictures_folder_named(text, home_folder);
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return {};
  return folder;
}

}  // namespace zeb4::host
