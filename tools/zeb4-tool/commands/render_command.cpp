// zeb4-tool render: plays a module through the magazine's own music engine
// (load module, reset player, reset mixer, fill output in requests of 1024)
// on a virtual-time machine, and writes the output as an 8-bit mono WAV.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "control/catalogue.h"
#include "control/main_sequence.h"
#include "io/decimal.h"
#include "io/files.h"
#include "io/printable.h"
#include "io/wav_writer.h"
#include "music/loader.h"
#include "music/module_layout.h"
#include "music/music.h"
#include "music/music_state.h"
#include "platform/machine.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/common/private_folder.h"
#include "zeb4-tool/importers/module_import.h"

namespace zeb4::tool {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kRequest = 1024;  // as the sound output's refill asks
constexpr double kDefaultSeconds = 60;
constexpr uint32_t kMinRate = 4000;
constexpr uint32_t kMaxRate = 48000;
constexpr int64_t kMaxSeconds = 10 * 3600;  // keeps the WAV below 4 GB at any rate
constexpr int kSongSlots = 7;

const char kUsage[] =
    "usage: zeb4-tool render MOD|FILE [--song N] [--seconds S] [--rate R] -o OUT.wav\n"
    "\n"
    "Plays a module through the magazine's music engine and writes what the\n"
    "sound card would be given: 8-bit unsigned mono at the mix rate.\n"
    "\n"
    "  MOD          a .mod file (31 samples with M.K., M!K!, FLT4 or 4CHN, or 15\n"
    "               samples), as build takes it\n"
    "  FILE --song N  the module of song slot N (1..7) of a container\n"
    "  --seconds S  length of the output (default 60)\n"
    "  --rate R     mix rate in samples per second, 4000..48000 (default 16000)\n"
    "  -o OUT.wav   the output file\n";

struct Options {
  std::string input;
  std::string output;
  int song = 0;  // 0: the input is a module file
  double seconds = kDefaultSeconds;
  uint32_t rate = music::kDefaultMixRate;
};

int usage_error(const std::string& what) {
  std::fprintf(stderr, "zeb4-tool render: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// The name the machine opens: the module's bytes are handed to it in a
// private folder of their own, so it plays exactly the file named, whatever
// that file is called and whatever lies beside it.
constexpr char kMachineFileName[] = "SONG.MOD";

// The input's bytes: a module file, or the first 4,790,728 bytes of a container.
std::vector<uint8_t> read_input(const Options& o) {
  if (o.song != 0) return read_container_file(o.input).bytes;
  return read_file(o.input, kLargestModuleBytes,
                   "a module the reader can load is at most " +
                       std::to_string(kLargestModuleBytes) +
                       " bytes; for a container, name the song slot with --song N");
}

// What is wrong with the module at `offset` of `file` for the loader, or an
// empty string when it can be played. The loader itself only says yes or no.
std::string module_problem(const std::vector<uint8_t>& file, size_t offset) {
  using namespace music;
  if (file.size() < offset + kHeaderBytes) return "is too short to hold a module header";
  if (std::string other = tool::other_channel_problem(ByteView(file).subspan(offset));
      !other.empty()) {
    return other;
  }
  ModuleHeaderBytes bytes{};
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), kHeaderBytes, bytes.begin());
  const music::ModuleHeader header = music::read_module_header(bytes);
  const int samples = header.fifteen_samples ? kShortLayoutSamples : kSampleCount;
  const int highest = header.highest_pattern;
  if (header.fifteen_samples) {
    // Without a signature any bytes read as a 15-sample module; take only
    // those whose header values are plausible.
    constexpr int kPlausiblePatterns = 128;  // pattern numbers of old trackers stay below it
    bool plausible = header.song_length >= 1 && header.song_length <= kOrderCount &&
                     highest < kPlausiblePatterns;
    for (int k = 0; k < samples && plausible; ++k)
      plausible = header.samples[size_t(k)].volume <= kMaxVolume;
    if (!plausible)
      return "is not a module (no M.K. or FLT4 signature, and no plausible 15-sample header)";
  }
  if (highest + 1 > kMaxPatterns) {
    return "has " + std::to_string(highest + 1) + " patterns; at most " +
           std::to_string(kMaxPatterns) + " can be loaded";
  }
  size_t size = header.patterns_at + size_t(highest + 1) * kPatternFileBytes;
  for (int k = 0; k < samples; ++k) {
    const uint32_t words = header.samples[size_t(k)].length_words;
    if (words >= kFirstTooLongWords) {
      return "has sample " + std::to_string(k + 1) + " of " + std::to_string(words * 2) +
             " bytes; samples of 65,536 bytes or more cannot be played";
    }
    size += words * 2;
  }
  if (file.size() < offset + size) {
    return "is cut short: the module needs " + std::to_string(size) + " bytes, the file holds " +
           std::to_string(file.size() - offset);
  }
  return {};
}

// A module file as build writes it into a slot (M!K!, 4CHN and 15-sample
// modules in the M.K. layout), so that render plays what build accepts; a
// file build would refuse is left for module_problem to say why.
std::vector<uint8_t> as_built(std::vector<uint8_t> file) {
  try {
    const auto size = tool::read_module_header(file).size();
    if (size > file.size() || size > UINT32_MAX) return file;
    return tool::import_module(file, uint32_t(size)).bytes;
  } catch (const ImportError&) {
    return file;
  }
}

int render(const Options& o) {
  const std::string shown_input = io::printable_name(o.input);
  std::vector<uint8_t> file;
  try {
    file = read_input(o);
  } catch (const ImportError& e) {
    std::fprintf(stderr, "zeb4-tool render: %s\n", e.what());
    return 1;
  }
  if (o.song == 0) file = as_built(std::move(file));
  const uint32_t offset = o.song == 0 ? 0 : control::kSongOffsets[static_cast<size_t>(o.song - 1)];
  if (const std::string problem = module_problem(file, offset); !problem.empty()) {
    if (o.song != 0) {
      std::fprintf(stderr, "zeb4-tool render: %s: song slot %d %s\n", shown_input.c_str(), o.song,
                   problem.c_str());
    } else {
      std::fprintf(stderr, "zeb4-tool render: %s: %s\n", shown_input.c_str(), problem.c_str());
    }
    return 1;
  }
  // The output is written through a temporary renamed over it at the end,
  // and refused if it is the input itself, whatever name reaches it.
  io::OutputRules rules;
  rules.inputs = file_ids({o.input});
  std::optional<io::WavWriter> output;
  try {
    output.emplace(o.output, rules, o.rate);
  } catch (const io::FileError& e) {
    std::fprintf(stderr, "zeb4-tool render: %s\n", e.what());
    return 1;
  }
  io::WavWriter& wav = *output;

  PrivateFolder folder("zeb4-render", kMachineFileName);
  try {
    if (folder.path().empty()) throw io::FileError("no private temporary folder could be made");
    io::write_output_file(folder.path() / kMachineFileName, file.data() + offset,
                          file.size() - offset);
  } catch (const io::FileError& e) {
    std::fprintf(stderr, "zeb4-tool render: %s\n", e.what());
    return 1;
  }
  platform::MachineConfig config;
  config.time_mode = platform::TimeMode::kVirtual;
  config.dos_directory = folder.path();
  config.sound_card_present = false;
  platform::Machine pc(config);
  // As the magazine's start-up does: the program's block shrinks to what it
  // occupies, so that the loader can have the rest of conventional memory.
  control::shrink_memory(pc);
  music::Music song;
  if (!music::load_module(pc, song, kMachineFileName, 0)) {
    std::fprintf(stderr,
                 "zeb4-tool render: %s: the module could not be loaded into the machine's memory\n",
                 shown_input.c_str());
    return 1;
  }
  music::mix_rate(song) = static_cast<uint16_t>(o.rate);
  music::reset_player(song);
  music::reset_mixer(song);

  const auto total = static_cast<uint32_t>(std::llround(o.seconds * o.rate));
  std::array<uint8_t, kRequest> block{};
  for (uint32_t done = 0; done < total && wav;) {
    const auto n = static_cast<uint16_t>(std::min<uint32_t>(kRequest, total - done));
    music::fill_output(pc, song, block.data(), n);
    wav.write(block.data(), n, o.rate);
    done += n;
  }
  music::free_module(pc, song);
  try {
    wav.finish();
  } catch (const io::FileError& e) {
    std::fprintf(stderr, "zeb4-tool render: %s\n", e.what());
    return 1;
  }
  return 0;
}

int run(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "-o") {
      const auto v = value();
      if (!v) return usage_error("-o needs a file name");
      o.output = *v;
    } else if (a == "--song") {
      const auto v = value();
      const auto n = v ? io::parse_integer(*v, 1, kSongSlots) : io::ParsedNumber{};
      if (!v || !n) return usage_error("--song takes a slot from 1 to 7");
      o.song = static_cast<int>(n.value);
    } else if (a == "--seconds") {
      const auto v = value();
      const auto n = v ? io::parse_seconds_as_nanos(*v, kMaxSeconds) : io::ParsedNumber{};
      if (!v || !n || n.value == 0)
        return usage_error("--seconds takes a length above 0, up to 36000");
      o.seconds = static_cast<double>(n.value) / 1e9;
    } else if (a == "--rate") {
      const auto v = value();
      const auto n = v ? io::parse_integer(*v, kMinRate, kMaxRate) : io::ParsedNumber{};
      if (!v || !n) return usage_error("--rate takes a whole number from 4000 to 48000");
      o.rate = static_cast<uint32_t>(n.value);
    } else if (!a.empty() && a[0] == '-') {
      return usage_error("unknown option " + io::printable(a));
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      return usage_error("more than one input file");
    }
  }
  if (o.input.empty()) return usage_error("no input file");
  if (o.output.empty()) return usage_error("no output file (-o OUT.wav)");
  return render(o);
}

}  // namespace

Command render_command() {
  return {"render", "render MOD|FILE [--song N] [--seconds S] [--rate R] -o OUT.wav",
          "play a module through the music engine into an 8-bit mono WAV", run};
}

}  // namespace zeb4::tool
