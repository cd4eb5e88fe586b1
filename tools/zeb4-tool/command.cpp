/*
 * Keeps a list of commands sorted by name, which register_command extends and commands() hands out
 * by reference.
 */
#include "zeb4-tool/command.h"

#include <algorithm>

namespace zeb4::tool {

namespace {
std::vector<Command>& registry() {
  // Created on the first call, so registering during static initialisation does not depend on the
  // order of the source files.
  static std::vector<Command> all;
  return all;
}
}  // namespace

bool register_command(Command command) {
  auto& all = registry();
  all.push_back(std::move(command));
  std::sort(all.begin(), all.end(),
            [](const Command& a, const Command& b) { return a.name < b.name; });
  return true;
}

const std::vector<Command>& commands() {
  return registry();
}

}  // namespace zeb4::tool
