// zeb4-tool's commands. Each command's file defines its descriptor; main.cpp
// lists them in one table and dispatches by name.
#pragma once

#include <functional>
#include <string>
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

Command build_command();    // build_command.cpp
Command check_command();    // check_command.cpp
Command extract_command();  // extract_command.cpp
Command list_command();     // list_command.cpp
Command names_command();    // names_command.cpp
Command preview_command();  // preview_command.cpp
Command render_command();   // render.cpp
Command web_command();      // web_command.cpp

}  // namespace zeb4::tool
