// zeb4-tool build: content folders to a container.
#include <cstdio>
#include <filesystem>

#include "io/printable.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/commands/command_line.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"

namespace zeb4::tool {

namespace {

namespace fs = std::filesystem;

// Turns one or more content folders into a container file. run_build parses the arguments, opens
// the output under rules that name the folders' files as inputs, has build_container assemble
// everything in memory, and writes and commits only if no item was refused. After that it prints
// one line per slot and the totals. Every failure before the commit returns early, so the slot
// report on stdout describes a container that has been written.
constexpr char kSynopsis[] = "build DIR [DIR...] -o FILE";
constexpr char kHelp[] =
    "usage: zeb4-tool build DIR [DIR...] -o FILE\n"
    "\n"
    "Builds a container from content folders (docs/content.md names the files).\n"
    "When several folders are given, the first that holds a name wins. Prints\n"
    "what went into every slot and how much padding it needed. FILE is replaced\n"
    "only when every item was accepted; it must not be a file in the folders.\n";

// Every file the build may read: the output must be none of them.
std::vector<fs::path> files_in(const std::vector<fs::path>& folders) {
  std::vector<fs::path> files;
  for (const auto& folder : folders) {
    std::error_code error;
    // Lists the folder's direct entries and does not descend. With the error code, a folder that
    // cannot be opened gives an empty range instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path());
  }
  return files;
}

int run_build(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::vector<fs::path> folders;
  fs::path output;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 == args.size()) return usage_error(kSynopsis, "-o needs a file name");
      // Takes the next argument whatever it looks like, so a name that starts with a dash works
      // here. If -o is given twice, the last one counts.
      output = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      // A folder whose name starts with a dash has to be given as ./-name. An empty argument
      // passes this test and is refused below as not being a folder.
      return usage_error(kSynopsis, "unknown option " + io::printable(args[i]));
    } else {
      folders.emplace_back(args[i]);
    }
  }
  if (folders.empty()) return usage_error(kSynopsis, "no content folder given");
  if (output.empty()) return usage_error(kSynopsis, "no output file given (-o FILE)");
  for (const auto& folder : folders) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
      // The system's reason when there is one (no such folder, no permission).
      std::fprintf(stderr, "zeb4-tool build: %s: %s\n", io::printable_name(folder.string()).c_str(),
                   error ? error.message().c_str() : "not a folder");
      return 1;
    }
  }
  const std::string shown_output = io::printable_name(output.string());
  // The output is refused (one of the inputs, a folder, a device) before
  // anything is imported or written.
  io::OutputRules rules;
  rules.inputs = file_ids(files_in(folders));
  // An optional, so that the constructor's exception can be caught here while the object lives on
  // until the write after the build.
  std::optional<io::OutputFile> out;
  try {
    out.emplace(output, rules);
  } catch (const io::FileError& e) {
    std::fprintf(stderr, "zeb4-tool build: %s\n", e.what());
    return 1;
  }

  const BuildResult result = build_container(folders);
  if (!result.errors.empty()) {
    // build_container collects its errors, so one run shows all the items it refused. Returning
    // here leaves the output uncommitted.
    for (const auto& error : result.errors)
      std::fprintf(stderr, "zeb4-tool build: %s\n", error.c_str());
    std::fprintf(stderr, "zeb4-tool build: %zu item(s) refused, %s not written\n",
                 result.errors.size(), shown_output.c_str());
    return 1;
  }
  try {
    out->write(result.container.data(), result.container.size());
    out->commit();
  } catch (const io::FileError& e) {
    std::fprintf(stderr, "zeb4-tool build: %s\n", e.what());
    return 1;
  }
  size_t padding = 0;
  for (const auto& slot : result.slots) {
    // A note "n" with a reason "w" is shown as "n (w)"; without a reason the note stands alone.
    const std::string note = slot.why.empty() ? slot.note : slot.note + " (" + slot.why + ")";
    // The catalogue name is printed by pointer and length, so it need not end in a zero byte.
    std::printf("%-12.*s %9u %7u  %-32s padding %6zu  %s\n",
                static_cast<int>(slot.row->name.size()), slot.row->name.data(), slot.row->offset,
                slot.row->length, io::printable_name(slot.source).c_str(), slot.padding_bytes,
                note.c_str());
    padding += slot.padding_bytes;
  }
  for (const auto& line : result.notes) std::printf("%s\n", line.c_str());
  std::printf("%s: %zu bytes, %zu items, %zu bytes of padding\n", shown_output.c_str(),
              result.container.size(), result.slots.size(), padding);
  return 0;
}

}  // namespace

Command build_command() {
  return {"build", kSynopsis, "build a container from content folders", run_build};
}

}  // namespace zeb4::tool
