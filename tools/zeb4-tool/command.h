// zeb4-tool's commands register themselves here; main() dispatches by name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb4::tool {

struct Command {
  std::string name;
  std::string synopsis;  // one line for --help, e.g. "build DIR -o FILE"
  std::string summary;   // what it does, one line
  // Arguments after the command's name. Returns the exit status: 0 success,
  // 1 a refused input (the command has printed one message naming the file
  // and what is wrong), 2 a usage error.
  std::function<int(const std::vector<std::string>& args)> run;
};

// Commands are registered from static objects in their own source files:
//   static const bool registered = register_command({...});
bool register_command(Command command);
const std::vector<Command>& commands();

}  // namespace zeb4::tool
