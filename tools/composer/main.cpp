// zeb4-compose SCORE -o MODULE: synthesises a score's instruments and writes
// the song as a 31-sample "M.K." module.
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "module_writer.h"
#include "score.h"
#include "synth.h"

namespace {

// Takes one score file to one module file: reads the text, parses it, synthesises the defined
// samples, has write_module check and lay out the song, then writes the bytes and prints a
// summary. Errors in the score arrive as ScoreError from whichever step finds them and become one
// line on stderr with status 1; a wrong command line gives 2.
int compose(const std::string& score_file, const std::string& module_file) {
  using namespace zeb4::composer;
  std::ifstream in(score_file);
  if (!in) {
    std::fprintf(stderr, "zeb4-compose: cannot read %s\n", score_file.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    const Score score = parse_score(text.str(), score_file);
    // Slots the score leaves undefined keep empty bytes, which write_module takes as "not
    // defined".
    std::array<SampleData, kSampleSlots> samples{};
    for (int k = 0; k < kSampleSlots; ++k) {
      if (score.samples[k]) samples[k] = synthesise(*score.samples[k], score_file);
    }
    const Module module = write_module(score, samples);
    // Opened only once the module is complete, so a refused score leaves an existing output file
    // as it was.
    std::ofstream out(module_file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(module.bytes.data()),
              static_cast<std::streamsize>(module.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "zeb4-compose: cannot write %s\n", module_file.c_str());
      return 1;
    }
    std::printf("%s: %zu patterns, %zu order positions, %zu bytes%s, %.1f s%s\n",
                module_file.c_str(), score.patterns.size(), score.order.size(), module.bytes.size(),
                score.limit ? (" of " + std::to_string(*score.limit)).c_str() : "", module.seconds,
                module.repeats ? " then repeats" : " then holds");
    return 0;
  } catch (const ScoreError& e) {
    std::fprintf(stderr, "zeb4-compose: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[2]) != "-o") {
    std::fprintf(stderr, "usage: zeb4-compose SCORE -o MODULE\n");
    return 2;
  }
  return compose(argv[1], argv[3]);
}
