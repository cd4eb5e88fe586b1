// Where the window's screenshots go: the desktop's Pictures folder, as
// `xdg-user-dir PICTURES` names it (XDG_PICTURES_DIR in the user-dirs.dirs
// file of $XDG_CONFIG_HOME, else ~/.config), when that names a folder other
// than the home folder itself and the folder exists; otherwise the current
// folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zeb4::host {

// Empty for the current folder.
std::filesystem::path pictures_folder();

// XDG_PICTURES_DIR of a user-dirs.dirs text, "$HOME/" expanded with `home`;
// empty when it is not set, not absolute, or the home folder itself.
std::filesystem::path pictures_folder_named(std::string_view user_dirs, const std::string& home);

}  // namespace zeb4::host
