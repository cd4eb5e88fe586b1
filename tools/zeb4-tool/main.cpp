// zeb4-tool: builds, checks, lists, extracts and renders ZEB-4 containers.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "io/printable.h"
#include "io/standard_streams.h"
#include "io/temporaries.h"
#include "zeb4-tool/commands/command.h"

namespace {

using zeb4::tool::Command;

// Every command, in the order --help lists them. A new command defines its
// descriptor in its own file, declares it in command.h and joins here.
// clang-format off
constexpr Command (*kCommands[])() = {
    zeb4::tool::build_command,
    zeb4::tool::check_command,
    zeb4::tool::extract_command,
    zeb4::tool::list_command,
    zeb4::tool::names_command,
    zeb4::tool::preview_command,
    zeb4::tool::render_command,
    zeb4::tool::web_command,
};
// clang-format on

void print_usage(std::FILE* out, const std::vector<Command>& commands) {
  std::fprintf(out, "usage: zeb4-tool COMMAND [ARGS...]\n\ncommands:\n");
  // Each synopsis on a line of its own and its summary below it, so that
  // long synopses stay within 80 columns.
  for (const auto& command : commands) {
    std::fprintf(out, "  %s\n      %s\n", command.synopsis.c_str(), command.summary.c_str());
  }
  std::fprintf(out, "\n'zeb4-tool COMMAND --help' describes one command.\n");
}

int run_tool(int argc, char** argv) {
  std::vector<Command> commands;
  for (const auto describe : kCommands) commands.push_back(describe());
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) {
    print_usage(stderr, commands);
    return 2;
  }
  if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    print_usage(stdout, commands);
    return 0;
  }
  if (words[0] == "--version" || words[0] == "-V") {
    std::printf("zeb4-tool %s\n", ZEB4_VERSION);
    return 0;
  }
  for (const auto& command : commands) {
    if (command.name == words[0]) {
      try {
        return command.run(std::vector<std::string>(words.begin() + 1, words.end()));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "zeb4-tool %s: %s\n", command.name.c_str(), e.what());
        return 1;
      }
    }
  }
  std::fprintf(stderr, "zeb4-tool: unknown command '%s'\n", zeb4::io::printable(words[0]).c_str());
  print_usage(stderr, commands);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zeb4::io::open_missing_standard_streams();
  zeb4::io::remove_temporaries_on_signals();
  const int status = run_tool(argc, argv);
  // A report that never arrived fails the command that printed it.
  if (!zeb4::io::close_standard_streams("zeb4-tool") && status == 0) return 1;
  return status;
}
