// zeb4-tool extract: every item of a container as an editable file.
#include <cstdio>

#include "zeb4-tool/command.h"
#include "zeb4-tool/command_line.h"
#include "zeb4-tool/container.h"
#include "zeb4-tool/file_io.h"

namespace zeb4::tool {

namespace {

// The usage error and the command table both show this text, and the first line of kHelp repeats
// it by hand, so the three change together.
constexpr char kSynopsis[] = "extract FILE DIR";
constexpr char kHelp[] =
    "usage: zeb4-tool extract FILE DIR\n"
    "\n"
    "Writes every item of a container into DIR under the names build reads:\n"
    "song-N.mod, text as .bin (raw cells, read by build) and .ans (for ANSI\n"
    "editors), pictures as indexed PNG, fonts as PSF. 'build DIR -o FILE' then\n"
    "gives the same container, byte for byte.\n";

int run_extract(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() != 2) return usage_error(kSynopsis, "extract takes a file and a folder");
  try {
    const Bytes container = read_file(args[0]);
    // The size is checked before extract_container runs, so a file of any other length is refused
    // with nothing written to DIR. The figure in the message is typed out by hand and has to
    // follow kContainerBytes.
    if (container.size() != control::kContainerBytes) {
      throw ImportError(args[0] + ": the file is " + std::to_string(container.size()) +
                        " bytes, a container is 4,790,728");
    }
    const auto written = extract_container(container, args[1]);
    std::printf("%s: %zu files written to %s\n", args[0].c_str(), written.size(), args[1].c_str());
  } catch (const ImportError& e) {
    // Only ImportError becomes a message and status 1; an exception of another type leaves
    // run_extract.
    std::fprintf(stderr, "zeb4-tool extract: %s\n", e.what());
    return 1;
  }
  return 0;
}

// The initialiser's side effect is what counts: it hands run_extract to register_command during
// static initialisation, so the constant has to stay although nothing here reads it.
const bool registered =
    register_command({"extract", kSynopsis, "write every item as an editable file", run_extract});

}  // namespace

}  // namespace zeb4::tool
