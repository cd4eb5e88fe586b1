// zeb4-tool extract: every item of a container as an editable file.
#include <cstdio>

#include "io/printable.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/commands/command_line.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"

namespace zeb4::tool {

namespace {

// Unpacks a container into a folder of editable files. run_extract sorts the arguments into the
// --force flag and two names, reads the first name as a container, insists on the exact container
// size and leaves the writing to extract_container. Refusals, its own as well as those of the
// functions it calls, travel as ImportError to one handler that prints the message and returns 1.
constexpr char kSynopsis[] = "extract FILE DIR [--force]";
constexpr char kHelp[] =
    "usage: zeb4-tool extract FILE DIR [--force]\n"
    "\n"
    "Writes every item of a container into DIR under the names build reads:\n"
    "song-N.mod, text as .bin (raw cells, read by build) and .ans (for ANSI\n"
    "editors), pictures as indexed PNG, fonts as PSF. 'build DIR -o FILE' then\n"
    "gives the same container, byte for byte. Files that exist in DIR are not\n"
    "replaced unless --force is given; links in DIR are never written through.\n";

int run_extract(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  bool force = false;
  std::vector<std::string> names;
  for (const auto& arg : args) {
    if (arg == "--force") {
      force = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage_error(kSynopsis, "unknown option " + io::printable(arg));
    } else {
      // The flag may stand anywhere among the names, but the order of the names matters: the
      // container first, then the folder.
      names.push_back(arg);
    }
  }
  if (names.size() != 2) return usage_error(kSynopsis, "extract takes a file and a folder");
  const std::string shown = io::printable_name(names[0]);
  try {
    const ContainerFile container = read_container_file(names[0]);
    if (container.bytes.size() != control::kContainerBytes) {
      // Thrown inside the try block so that the handler below adds the command's prefix and sets
      // the status.
      throw ImportError(shown + ": the file is " + std::to_string(container.bytes.size()) +
                        " bytes, a container is " + std::string(control::kContainerBytesText));
    }
    if (container.extra_bytes > 0) {
      // Goes to stderr and does not stop the extraction; stdout carries just the closing count.
      std::fprintf(stderr, "zeb4-tool extract: %s: warning: %s\n", shown.c_str(),
                   extra_bytes_warning(container.extra_bytes).c_str());
    }
    // The input's own file identity is handed over along with the folder, because DIR may be the
    // folder that holds the container.
    const auto written = extract_container(container.bytes, names[1], force, file_ids({names[0]}));
    std::printf("%s: %zu files written to %s\n", shown.c_str(), written.size(),
                io::printable_name(names[1]).c_str());
  } catch (const ImportError& e) {
    std::fprintf(stderr, "zeb4-tool extract: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

Command extract_command() {
  return {"extract", kSynopsis, "write every item as an editable file", run_extract};
}

}  // namespace zeb4::tool
