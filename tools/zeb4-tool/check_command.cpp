// zeb4-tool check: a container against the catalogue and the reader's limits.
#include <cstdio>

#include "zeb4-tool/command.h"
#include "zeb4-tool/command_line.h"
#include "zeb4-tool/container.h"
#include "zeb4-tool/file_io.h"

namespace zeb4::tool {

namespace {

// Reads one container file, passes its bytes to check_container and prints the problems that come
// back on stdout, then a summary line. Problems and an unreadable file both end with status 1,
// wrong arguments with 2. No function here is visible outside the file: run_check is reached
// through the table that register_command fills.
constexpr char kSynopsis[] = "check FILE";
constexpr char kHelp[] =
    "usage: zeb4-tool check FILE\n"
    "\n"
    "Checks a container: its size, every module's signature, size and limits,\n"
    "every palette's values and the blank row. Prints one line per problem and a\n"
    "summary; exits with status 1 if there is any problem.\n";

int run_check(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() != 1) return usage_error(kSynopsis, "check takes one file");
  Bytes container;
  try {
    container = read_file(args[0]);
  } catch (const ImportError& e) {
    std::fprintf(stderr, "zeb4-tool check: %s\n", e.what());
    return 1;
  }
  const auto problems = check_container(container);
  for (const auto& problem : problems) std::printf("%s: %s\n", args[0].c_str(), problem.c_str());
  if (problems.empty()) {
    std::printf("%s: no problems in %zu catalogue items\n", args[0].c_str(),
                control::kCatalogue.size());
    return 0;
  }
  std::printf("%s: %zu problem(s)\n", args[0].c_str(), problems.size());
  return 1;
}

// The initialiser runs the registration before main() as a side effect; the value itself is not
// read here. The object file has to be linked in for the command to exist.
const bool registered =
    register_command({"check", kSynopsis, "verify a container against the catalogue", run_check});

}  // namespace

}  // namespace zeb4::tool
