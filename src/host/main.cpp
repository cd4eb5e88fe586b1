// zeb4: the magazine in a window, or headless with a script.
#include <string>
#include <vector>

#include "host/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zeb4::host::run_program(args);
}
