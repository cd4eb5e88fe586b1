// zeb4-tool check: a container against the catalogue and the reader's limits.
#include <cstdio>

#include "io/printable.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/commands/command_line.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"

namespace zeb4::tool {

namespace {

// Checks one container file and reports on stdout. run_check reads the file, stops at once if the
// bytes are not a container at all, and otherwise joins the findings of check_container with a
// possible complaint about the file's size. The number of problems decides the exit status: 0 for
// none, 1 otherwise. File names go through printable_name before they are shown.
constexpr char kSynopsis[] = "check FILE";
constexpr char kHelp[] =
    "usage: zeb4-tool check FILE\n"
    "\n"
    "Checks a container: its size, every module's signature, size and limits,\n"
    "every palette's values and the blank row. Prints one line per problem and a\n"
    "summary; exits with status 1 if there is any problem. Bytes behind the\n"
    "container, which the magazine never reads, are reported as a warning.\n";

int run_check(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() != 1) return usage_error(kSynopsis, "check takes one file");
  ContainerFile container;
  try {
    container = read_container_file(args[0]);
  } catch (const ImportError& e) {
    std::fprintf(stderr, "zeb4-tool check: %s\n", e.what());
    return 1;
  }
  const std::string shown = io::printable_name(args[0]);
  // Asked first, so that a file of another kind gets one reason instead of a list of problems for
  // its slots.
  if (const std::string why = not_a_container(container.bytes); !why.empty()) {
    std::printf("%s: not a container: %s\n", shown.c_str(), why.c_str());
    return 1;
  }
  auto problems = check_container(container.bytes);
  // A size problem goes to the front of the list and counts towards the exit status. Extra bytes
  // are mentioned only when there is no size problem, and as a warning outside the list: a
  // container with nothing else wrong still ends with "no problems" and status 0.
  if (const std::string problem = dos_size_problem(container); !problem.empty()) {
    problems.insert(problems.begin(), problem);
  } else if (container.extra_bytes > 0) {
    std::printf("%s: warning: %s\n", shown.c_str(),
                extra_bytes_warning(container.extra_bytes).c_str());
  }
  for (const auto& problem : problems) std::printf("%s: %s\n", shown.c_str(), problem.c_str());
  if (problems.empty()) {
    std::printf("%s: no problems in %zu catalogue items\n", shown.c_str(),
                control::kCatalogue.size());
    return 0;
  }
  std::printf("%s: %zu problem(s)\n", shown.c_str(), problems.size());
  return 1;
}

}  // namespace

Command check_command() {
  return {"check", kSynopsis, "verify a container against the catalogue", run_check};
}

}  // namespace zeb4::tool
