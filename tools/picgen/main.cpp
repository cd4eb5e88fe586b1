// zeb4-picgen NAME -o FILE.png: draws one picture of the default magazine.
#include <cstdio>
#include <exception>
#include <string>

#include "scenes.h"

// Looks the scene up by name, lets it paint a fresh canvas and writes the PNG. Bad arguments exit
// with 2, an exception with 1. The argc test comes first so that argv[1] and argv[2] exist when
// read.
int main(int argc, char** argv) {
  using namespace zeb4::picgen;
  const auto& all = scenes();
  if (argc != 4 || std::string(argv[2]) != "-o" || !all.count(argv[1])) {
    std::fprintf(stderr, "usage: zeb4-picgen NAME -o FILE.png\nnames:");
    for (const auto& [name, scene] : all) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  try {
    Canvas canvas;
    all.at(argv[1])(canvas);
    canvas.write_png(argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zeb4-picgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
