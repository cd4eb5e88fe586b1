// zeb4-tool preview: the magazine in a window on content folders, built in
// memory and built again whenever a file in them is saved; the window comes
// back at the item that changed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "control/catalogue.h"
#include "control/start_at.h"
#include "io/printable.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/commands/command_line.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/common/private_folder.h"
#include "zeb4-tool/container/container.h"
#include "zeb4-tool/importers/importer.h"
#include "zeb4-tool/preview/preview_session.h"
#include "zeb4-tool/preview/source_watch.h"

#ifdef ZEB4_HAVE_SDL
#include "host/window/sdl_window_session.h"
#endif

namespace zeb4::tool {

namespace {

namespace fs = std::filesystem;

// Runs the magazine in a window on a container built from content folders, and rebuilds it when
// those folders change. run_preview checks the arguments and folders, makes a private folder for
// the built container, and connects a SourceWatch and a PreviewSession to the window host through
// two hooks. From then on the host has control: it calls the session through the hooks, and the
// command ends with the status the host returns. Without SDL a second run_preview takes its place,
// which knows only the help text and a refusal.
constexpr char kSynopsis[] = "preview DIR [DIR...] [--start-at ITEM] [nosb]";
constexpr char kHelp[] =
    "usage: zeb4-tool preview DIR [DIR...] [--start-at ITEM] [--scale N] [nosb]\n"
    "\n"
    "Opens the magazine in a window on the container the folders build (as\n"
    "build does, nothing is written beside them), at ITEM (cover-1, shot-2,\n"
    "main-menu, options, song-3, normal, closing, ...) or the intro. When a\n"
    "file in the folders is saved, it builds again and brings the window back\n"
    "to the item that changed: an article at the same scroll position, a\n"
    "picture, a menu, a song playing in Options, a font chosen in Options.\n"
    "A build error is printed as FILE:LINE: message and shown in the window\n"
    "until the file is fixed. nosb reads without sound. Close the window to end.\n";

#ifdef ZEB4_HAVE_SDL

int run_preview(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  PreviewOptions preview;
  host::HostOptions window;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--start-at" || word == "--scale") {
      if (i + 1 == args.size()) return usage_error(kSynopsis, word + " needs a value");
      const std::string& value = args[++i];
      if (word == "--scale") {
        try {
          // The host's own parser reads the value, so the same scales are accepted here as there.
          // Just the scale is taken from its result; the other window options keep what this loop
          // has set.
          window.scale = host::parse_command_line({"--scale", value}).scale;
        } catch (const platform::HostError& e) {
          return usage_error(kSynopsis, e.what());
        }
        // Skips the item check below, which would otherwise look up the scale as a screen name.
        continue;
      }
      // Checked before any window opens, so a mistyped item ends as a usage error that lists the
      // valid names.
      if (!control::start_at_item(value)) {
        return usage_error(kSynopsis, "no screen shows '" + io::printable(value) +
                                          "'; items: " + control::start_item_names());
      }
      preview.start_item = value;
    } else if (word == "nosb") {
      // The leading space belongs to the value: a DOS command tail starts with the blank typed
      // after the program's name.
      window.command_tail = " nosb";
      window.no_sound_card = true;
    } else if (!word.empty() && word[0] == '-') {
      return usage_error(kSynopsis, "unknown option " + io::printable(word));
    } else {
      preview.folders.emplace_back(word);
    }
  }
  if (preview.folders.empty()) return usage_error(kSynopsis, "no content folder given");
  for (const auto& folder : preview.folders) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
      std::fprintf(stderr, "zeb4-tool preview: %s: not a folder\n",
                   io::printable_name(folder.string()).c_str());
      return 1;
    }
  }
  // The container the magazine opens, in a folder of the preview's own.
  PrivateFolder magazine_folder("zeb4-preview", control::kContainerName);
  // An empty path is how PrivateFolder reports that it could not make the folder.
  if (magazine_folder.path().empty()) {
    std::fprintf(stderr, "zeb4-tool preview: cannot make a folder in %s\n",
                 io::printable_name(fs::temp_directory_path().string()).c_str());
    return 1;
  }
  // magazine_folder is a local of this function and so lasts for the whole window session, which
  // runs inside the return statement below.
  preview.magazine_folder = magazine_folder.path();
  // The session is given the watch, so the watch is declared first and destroyed last.
  SourceWatch watch(preview.folders);
  PreviewSession session(preview, watch);
  host::SessionHooks hooks;
  // Both hooks capture by reference. They may be called only while run_window_session is running,
  // as session goes away when this function returns.
  hooks.next = [&](host::RunEnd end) { return session.next(end); };
  hooks.stop_now = [&](platform::Machine& pc, const control::Magazine* magazine) {
    return session.rebuild_if_saved(pc, magazine);
  };
  try {
    return host::run_window_session(window, hooks);
  } catch (const platform::HostError& e) {
    std::fprintf(stderr,
                 "zeb4-tool preview: %s\nzeb4-tool preview: the preview needs a window; without "
                 "one, zeb4 --headless --start-at ITEM --script FILE takes shots of an item\n",
                 e.what());
    // Status 2 although the arguments were fine: this covers a host that cannot run a window here,
    // not a refused input.
    return 2;
  }
}

#else

// Has the same name and signature as the windowed one, so preview_command stays the same in both
// builds and the command is still listed.
int run_preview(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::fprintf(stderr, "zeb4-tool preview: this build has no window host\n");
  return 2;
}

#endif

}  // namespace

Command preview_command() {
  return {"preview", kSynopsis, "the magazine in a window, rebuilt on every save", run_preview};
}

}  // namespace zeb4::tool
