// zeb4: the magazine in a window, or headless with a script.
#include <string>
#include <vector>

#include "host/zeb4/program.h"
#include "io/standard_streams.h"

int main(int argc, char** argv) {
  zeb4::io::open_missing_standard_streams();
  std::vector<std::string> args(argv + 1, argv + argc);
  const int status = zeb4::host::run_program(args);
  // Output that never arrived is a host error, whatever the run's status.
  if (!zeb4::io::close_standard_streams("zeb4")) return zeb4::host::kStatusHostError;
  return status;
}
