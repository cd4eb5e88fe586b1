// zeb4-tool list: the catalogue and what each slot of a container holds.
#include <cstdio>

#include "io/printable.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/commands/command_line.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"

namespace zeb4::tool {

namespace {

// Prints a table of a container's catalogue rows. run_list reads the file, warns about bytes
// behind the container, prints the column headings and then the lines that list_container has
// already formatted. It passes no judgement on the contents: once the file has been read, the
// status is 0.
constexpr char kSynopsis[] = "list FILE";
constexpr char kHelp[] =
    "usage: zeb4-tool list FILE\n"
    "\n"
    "Lists every catalogue row of a container: name, kind, offset, length, use\n"
    "and what is there (module title and patterns, article rows and first\n"
    "words, picture colours).\n";

int run_list(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() != 1) return usage_error(kSynopsis, "list takes one file");
  ContainerFile container;
  try {
    container = read_container_file(args[0]);
  } catch (const ImportError& e) {
    std::fprintf(stderr, "zeb4-tool list: %s\n", e.what());
    return 1;
  }
  if (container.extra_bytes > 0) {
    // The warning goes to stderr so that stdout holds nothing but the table.
    std::fprintf(stderr, "zeb4-tool list: %s: warning: %s\n", io::printable_name(args[0]).c_str(),
                 extra_bytes_warning(container.extra_bytes).c_str());
  }
  // The headings are laid out here and the rows in list_container, so a change to a column's width
  // has to be made in both.
  std::printf("%-12s %-11s %9s %7s  %-11s  %-44s %s\n", "name", "kind", "offset", "length", "room",
              "use", "contents");
  for (const auto& line : list_container(container.bytes)) std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace

Command list_command() {
  return {"list", kSynopsis, "the catalogue with what each slot holds", run_list};
}

}  // namespace zeb4::tool
