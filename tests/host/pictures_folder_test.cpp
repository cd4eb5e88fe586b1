/*
 * Checks how the pictures folder is read from the text of a user-dirs file: a quoted path that is
 * absolute or lies below $HOME is taken, and the other forms tried here, the home folder itself
 * among them, give an empty path.
 */
#include "host/window/pictures_folder.h"

#include <gtest/gtest.h>

namespace zeb4::host {
namespace {

TEST(PicturesFolder, TheUserDirsFileNamesIt) {
  struct Case {
    const char* text;
    const char* folder;  // empty: the current folder
  };
  // The second text also has another entry before the wanted one and no line break at its end.
  const Case cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       "/home/reader/Pictures"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pics\"", "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},  // no Pictures folder of its own
      {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
      {"XDG_PICTURES_DIR=\"relative/pics\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},  // not quoted
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictures_folder_named(c.text, "/home/reader"), std::filesystem::path(c.folder))
        << c.text;
  }
  EXPECT_EQ(pictures_folder_named("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""),
            std::filesystem::path());  // no home to expand
}

}  // namespace
}  // namespace zeb4::host
