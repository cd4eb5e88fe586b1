/*
 * Turns the command line into HostOptions, and those into the emulated machine's configuration.
 * One table, kOptions, drives the work: parse_command_line finds an argument's row and calls its
 * apply function with the value, while host_options and usage_text read the descriptions from the
 * same rows. The apply functions check values and throw HostError; the options gathered so far are
 * lost with the throw, so a caller never receives a half-checked set. Arguments that are not
 * options collect in the command tail, which machine_config hands to the machine.
 */
#include "host/common/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

#include "control/catalogue.h"
#include "host/common/script.h"
#include "io/decimal.h"
#include "io/printable.h"

namespace zeb4::host {
namespace {

using platform::HostError;

// The Sound Blaster's possible base ports and interrupt lines.
constexpr uint16_t kSbBaseLowest = 0x210;
// Together with the test that the low four bits are zero, these limits leave six ports, 210h to
// 260h in steps of 10h.
constexpr uint16_t kSbBaseHighest = 0x260;
constexpr uint8_t kSbIrqs[] = {2, 3, 5, 7};
constexpr uint16_t kVbeGranularitiesKb[] = {64, 4, 1};
constexpr int kScaleHighest = 16;

// A number too large for T comes back as T's largest, so that the option's
// own range check refuses it with the range it takes, not "not a number".
template <typename T>
T parse_number(std::string_view option, std::string_view text, int base = 10) {
  uint64_t value = 0;
  // Refuses empty text and a leading sign or space before the result of the conversion is
  // considered.
  const bool digits = !text.empty() && std::isxdigit(static_cast<unsigned char>(text[0]));
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars moves past all the digits even when the number overflows, so this test still tells
  // "99999999999999999999999" (too large) from "12x" (not a number).
  const bool whole = end == text.data() + text.size();
  if (!digits || !whole || (error != std::errc{} && error != std::errc::result_out_of_range)) {
    throw HostError("option " + std::string(option) + ": not a number: '" + io::printable(text) +
                    "'");
  }
  constexpr auto kLargest = static_cast<uint64_t>(std::numeric_limits<T>::max());
  // Clamping matters because a plain cast would wrap: --sb-irq 261 would become 5 in a uint8_t and
  // be accepted, where 255 is refused. This relies on T's largest value lying outside every
  // caller's permitted range.
  if (error == std::errc::result_out_of_range || value > kLargest) return static_cast<T>(kLargest);
  return static_cast<T>(value);
}

// Decimal seconds ("5", "2.5"), nothing else, up to the longest run.
double parse_seconds(std::string_view option, std::string_view text) {
  // Too large a time and malformed text are separate errors, and the range error is tested first
  // so that it gets the message naming the limit.
  const io::ParsedNumber nanos = io::parse_seconds_as_nanos(text, kLongestRunSeconds);
  if (nanos.error == io::NumberError::kOutOfRange) {
    throw HostError("option " + std::string(option) + ": must be 0 to " +
                    std::to_string(kLongestRunSeconds) + " seconds, got " + io::printable(text));
  }
  if (!nanos) {
    throw HostError("option " + std::string(option) + ": not a time in seconds: '" +
                    io::printable(text) + "'");
  }
  return static_cast<double>(nanos.value) / double(platform::kNanosPerSecond);
}

// What an option does with its value (empty for an option that takes none);
// `word` is the option as typed, for messages.
using ApplyOption = void (*)(HostOptions& o, std::string_view word, std::string_view value);

// One option: its description for the help and the function that stores its value. The functions
// are lambdas without captures, so they convert to plain pointers and the table can be constexpr.
struct OptionRow {
  HostOption about;
  ApplyOption apply;
};

// In the order --help lists them; a row of another section starts its heading.
constexpr OptionRow kOptions[] = {
    {{"--container", "", "FILE", "the magazine to open, whatever the file's name", ""},
     [](HostOptions& o, std::string_view, std::string_view file) {
       // Empty, as a desktop entry's "--container=%f" is without a file: the
       // usual choice.
       if (file.empty()) {
         // Also undoes a --container given earlier on the line.
         o.container.reset();
       } else {
         o.container = std::filesystem::path(std::string(file));
       }
     }},
    {{"--dir", "", "DIR",
      "the DOS current folder, which holds ZEB-4.EXE\n(default: the current folder)", ""},
     [](HostOptions& o, std::string_view, std::string_view dir) {
       o.dos_directory = std::filesystem::path(std::string(dir));
       // Recorded apart from the path, because choose_container does not fall back to the
       // installed magazine once a folder was named, even if it is the default one.
       o.dos_directory_given = true;
     }},
    {{"--scale", "", "N", "initial window size, N times 640x480", ""},
     [](HostOptions& o, std::string_view word, std::string_view text) {
       // Stored before it is checked; a refused value goes no further, since the throw abandons
       // the whole set.
       o.scale = parse_number<int>(word, text);
       if (o.scale < 1 || o.scale > kScaleHighest) {
         throw HostError("option --scale: must be 1 to " + std::to_string(kScaleHighest));
       }
     }},
    {{"--integer-scale", "", "", "show the picture at a whole multiple of 640x480 only", ""},
     [](HostOptions& o, std::string_view, std::string_view) { o.integer_scale = true; }},
    {{"--fullscreen", "", "", "start in desktop full screen (Alt+Enter toggles)", ""},
     [](HostOptions& o, std::string_view, std::string_view) { o.fullscreen = true; }},
    {{"--volume", "", "N",
      "sound level in percent, 0 to 100 (default: the last\nwindow's, else 100)", ""},
     [](HostOptions& o, std::string_view, std::string_view text) {
       // Decimal digits only (from_chars alone would take "-0"); a number too
       // long for an int is out of range like any other above 100.
       int volume = kLargestVolumePercent + 1;
       bool digits =
           !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
       // On overflow from_chars leaves volume untouched, so it keeps its starting value, one above
       // the limit, and the check below refuses it.
       if (digits) std::from_chars(text.data(), text.data() + text.size(), volume);
       if (!digits || volume > kLargestVolumePercent) {
         throw HostError("option --volume: must be a whole number from 0 to 100, not '" +
                         std::string(text) + "'");
       }
       o.volume = volume;
       o.volume_given = true;
     }},
    {{"--start-at", "", "ITEM",
      "start at an item, reached through the menus:\ncover-1, reviews-3, shot-2, main-menu, "
      "options,\nsong-4 (playing in Options), normal, closing, ...",
      ""},
     [](HostOptions& o, std::string_view, std::string_view name) {
       const auto start = control::start_at_item(name);
       if (!start) {
         throw HostError("option --start-at: no screen shows '" + io::printable(name) +
                         "'; items: " + control::start_item_names());
       }
       o.start = *start;
     }},
    {{"--help", "-h", "", "this help", ""},
     [](HostOptions& o, std::string_view, std::string_view) { o.help = true; }},
    {{"--version", "-V", "", "the program's version", ""},
     [](HostOptions& o, std::string_view, std::string_view) { o.version = true; }},
    {{"--headless", "", "", "no window, virtual time; ends when the script ends", "Headless"},
     [](HostOptions& o, std::string_view, std::string_view) { o.headless = true; }},
    {{"--script", "", "FILE", "input and capture script (see zeb4(1))", "Headless"},
     [](HostOptions& o, std::string_view, std::string_view file) {
       o.script = std::filesystem::path(std::string(file));
     }},
    {{"--wav", "", "FILE", "write the sound card's output stream as WAV", "Headless"},
     [](HostOptions& o, std::string_view, std::string_view file) {
       o.wav = std::filesystem::path(std::string(file));
     }},
    {{"--max-time", "", "S",
      "stop after S seconds of machine time (default 3600;\nexit status 124)", "Headless"},
     [](HostOptions& o, std::string_view word, std::string_view text) {
       o.max_time_s = parse_seconds(word, text);
     }},
    {{"--real-time", "", "", "machine time follows the wall clock", "Headless"},
     [](HostOptions& o, std::string_view, std::string_view) { o.real_time = true; }},
    {{"--sb-base", "", "HEX", "sound card base port (default 220)", "Testing"},
     [](HostOptions& o, std::string_view word, std::string_view text) {
       // from_chars takes no "0x" prefix even in base 16, so it is removed here: "0x220" and "220"
       // mean the same port. A bare "0x" leaves empty text, which parse_number refuses.
       if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
       o.sb_base = parse_number<uint16_t>(word, text, 16);
       if (o.sb_base < kSbBaseLowest || o.sb_base > kSbBaseHighest || (o.sb_base & 0x0f) != 0) {
         throw HostError("option --sb-base: must be one of 210 220 230 240 250 260");
       }
     }},
    {{"--sb-irq", "", "N", "sound card interrupt line (default 5)", "Testing"},
     [](HostOptions& o, std::string_view word, std::string_view text) {
       o.sb_irq = parse_number<uint8_t>(word, text);
       bool known = false;
       for (uint8_t irq : kSbIrqs) known = known || irq == o.sb_irq;
       if (!known) throw HostError("option --sb-irq: must be 2, 3, 5 or 7");
     }},
    {{"--no-sound-card", "", "", "run as if no sound card were fitted", "Testing"},
     [](HostOptions& o, std::string_view, std::string_view) { o.no_sound_card = true; }},
    {{"--vbe-granularity", "", "KB", "VBE window granularity: 64, 4 or 1 (default 64)", "Testing"},
     [](HostOptions& o, std::string_view word, std::string_view text) {
       o.vbe_granularity_kb = parse_number<uint16_t>(word, text);
       bool known = false;
       for (uint16_t g : kVbeGranularitiesKb) known = known || g == o.vbe_granularity_kb;
       if (!known) throw HostError("option --vbe-granularity: must be 64, 4 or 1");
     }},
    {{"--report", "", "", "window: print frames shown and audio figures at the end", "Testing"},
     [](HostOptions& o, std::string_view, std::string_view) { o.report = true; }},
};

// Matches a whole name, long or short; abbreviations such as "--vol" are not found. The pointer
// leads into the constant table and stays valid.
const OptionRow* find_option(std::string_view word) {
  for (const OptionRow& row : kOptions) {
    if (word == row.about.name || (!row.about.short_name.empty() && word == row.about.short_name))
      return &row;
  }
  return nullptr;
}

// Compares the entire argument, so "-h" is an option while "-x" or "-h=1" is a word for the DOS
// command line.
bool is_short_option(std::string_view arg) {
  for (const OptionRow& row : kOptions) {
    if (!row.about.short_name.empty() && arg == row.about.short_name) return true;
  }
  return false;
}

}  // namespace

std::vector<HostOption> host_options() {
  std::vector<HostOption> rows;
  for (const OptionRow& row : kOptions) rows.push_back(row.about);
  return rows;
}

// Walks the arguments once from left to right. When an option that stores a value is repeated, the
// later value replaces the earlier one.
HostOptions parse_command_line(const std::vector<std::string>& args) {
  HostOptions o;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || (!arg.starts_with("--") && !is_short_option(arg))) {
      // Every word gets a space in front, the first included: "nosb" and "x" give " nosb x".
      o.command_tail += ' ';
      o.command_tail += arg;
      continue;
    }
    // Reached only while options are still being read, so a second "--" goes into the command tail
    // as a word.
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // "--opt=value" is "--opt value"; an option without a value refuses one.
    const size_t equals = arg.find('=');
    // Splits at the first '=' only, so "--wav=a=b" names the file "a=b". Without an '=', substr
    // runs to the end and the word is the whole argument.
    const std::string word = arg.substr(0, equals);
    // Optional, to keep "--container=" (an empty value) apart from "--container" (no value yet).
    std::optional<std::string> attached;
    if (equals != std::string::npos) attached = arg.substr(equals + 1);
    const OptionRow* row = find_option(word);
    if (!row) throw HostError("unknown option " + io::printable(word) + " (see --help)");
    if (row->about.argument.empty()) {
      row->apply(o, word, {});
      if (attached) throw HostError("option " + io::printable(word) + " takes no value");
      continue;
    }
    if (!attached && i + 1 >= args.size()) {
      throw HostError("option " + io::printable(word) + " needs a value");
    }
    // The following argument is consumed whatever it looks like: "--wav --help" writes to a file
    // called "--help". The index advances only when no value was attached. The view passed on may
    // point into `attached`, which dies with this iteration, so an apply function must copy what
    // it keeps.
    row->apply(o, word, attached ? std::string_view(*attached) : std::string_view(args[++i]));
  }
  return o;
}

// Copies across the settings the machine needs; window, script and output options stay with the
// host.
platform::MachineConfig machine_config(const HostOptions& o) {
  platform::MachineConfig c;
  c.dos_directory = o.dos_directory;
  // The magazine's fixed DOS name is paired with the chosen host file, which may be called
  // anything. Without a choice both fields keep their defaults.
  if (o.container) {
    c.answered_name = control::kContainerName;
    c.answered_file = *o.container;
  }
  c.command_tail = o.command_tail;
  c.sound_card_present = !o.no_sound_card;
  c.sound_card_base = o.sb_base;
  c.sound_card_irq = o.sb_irq;
  c.vbe_granularity_kb = o.vbe_granularity_kb;
  return c;
}

std::string usage_text() {
  std::string text = R"(usage: zeb4 [options] [--] [words for the DOS command line]

Opens the ZEB-4 magazine in a window: the container named by --container,
else ZEB-4.EXE in the current folder (or --dir), else the installed one.
Words that are not options are passed to the magazine: "zeb4 nosb" reads it
without sound. Options that take a value accept --opt VALUE and --opt=VALUE.

)";
  // The help column: "  --vbe-granularity KB  " is the longest name.
  constexpr size_t kHelpColumn = 24;
  // Starts empty, so the first rows, whose section is empty too, get no heading. A heading is
  // printed at each change, so the rows of one section must stay together in the table.
  std::string_view section;
  for (const OptionRow& row : kOptions) {
    const HostOption& about = row.about;
    if (about.section != section) {
      section = about.section;
      text.append(section).append(":\n");
    }
    std::string name = "  ";
    if (!about.short_name.empty()) name.append(about.short_name).append(", ");
    name.append(about.name);
    if (!about.argument.empty()) name.append(" ").append(about.argument);
    // Pads to the help column but keeps at least two spaces: "  --vbe-granularity KB" has 22
    // characters and just reaches 24. A longer name would push its first help line to the right.
    name.resize(std::max(kHelpColumn, name.size() + 2), ' ');
    std::string_view help = about.help;
    // Prints one line of help per pass, the first beside the name and the rest indented to the
    // column. With no newline left, `end` is npos, substr takes the remainder and the loop stops.
    for (size_t line = 0;; ++line) {
      const size_t end = help.find('\n');
      text.append(line == 0 ? name : std::string(kHelpColumn, ' ')).append(help.substr(0, end));
      text += '\n';
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
    }
  }
  text += R"(
Window keys: Alt+Enter full screen, Ctrl+M mute, Pause or Ctrl+P pause,
Ctrl+Minus and Ctrl+Plus volume, Ctrl+C copy the screen's text, F12
screenshot into the Pictures folder (else the current one). Dropping a
container file on the window opens it.
Exit status: 0 normal end (or the script's end), 1 the magazine's failure
exits, 2 host error, 124 the headless time limit cut the run short.
)";
  return text;
}

}  // namespace zeb4::host
