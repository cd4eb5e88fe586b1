// Small helpers shared by the commands' argument handling.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zeb4::tool {

inline bool wants_help(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// Prints the usage line to stderr and returns the usage error status.
inline int usage_error(const char* synopsis, const std::string& what) {
  std::fprintf(stderr, "zeb4-tool: %s\nusage: zeb4-tool %s\n", what.c_str(), synopsis);
  return 2;
}

}  // namespace zeb4::tool
