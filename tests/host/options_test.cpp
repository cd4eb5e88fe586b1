/*
 * Checks how command-line words become host options, a command tail and a machine configuration.
 * Each test hands a list of words to parse_command_line and looks at the returned HostOptions;
 * some pass that on to machine_config to see what the machine receives. Words that are not options
 * end up in the tail in their order, while a bad option or value throws a HostError whose text
 * must name the cause. Some defaults are also compared with the help text, so that the two cannot
 * drift apart.
 */
#include "host/common/options.h"

#include <gtest/gtest.h>

#include <string>

namespace zeb4::host {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, RemainingWordsFormTheCommandTail) {
  struct Case {
    Args args;
    std::string tail;
  };
  // Each word gets a blank in front, so one word gives " nosb" and no words give an empty tail.
  // The first "--" ends the options and is dropped; a second one is an ordinary word and stays.
  const Case cases[] = {
      {{}, ""},
      {{"nosb"}, " nosb"},
      {{"--headless", "nosb"}, " nosb"},
      {{"nosb", "--headless", "extra"}, " nosb extra"},
      {{"--script", "s.txt", "nosb"}, " nosb"},  // an option's value is not a word
      {{"--", "--headless", "nosb"}, " --headless nosb"},
      {{"--headless", "--", "--", "x"}, " -- x"},
      {{"NOSB"}, " NOSB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_command_line(c.args).command_tail, c.tail) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLine, OptionsAndTheirValues) {
  HostOptions o = parse_command_line(
      {"--headless", "--script", "s.txt", "--wav",           "out.wav",           "--max-time",
       "2.5",        "--scale",  "3",     "--integer-scale", "--fullscreen",      "--sb-base",
       "240",        "--sb-irq", "7",     "--no-sound-card", "--vbe-granularity", "4",
       "--dir",      "mag"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, std::filesystem::path("s.txt"));
  EXPECT_EQ(o.wav, std::filesystem::path("out.wav"));
  EXPECT_DOUBLE_EQ(o.max_time_s, 2.5);
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.integer_scale);
  EXPECT_TRUE(o.fullscreen);
  // The port is read as hexadecimal even without a prefix: "240" gives 0x240, which is 576 in
  // decimal.
  EXPECT_EQ(o.sb_base, 0x240);
  EXPECT_EQ(o.sb_irq, 7);
  EXPECT_TRUE(o.no_sound_card);
  EXPECT_EQ(o.vbe_granularity_kb, 4);
  EXPECT_EQ(o.dos_directory, std::filesystem::path("mag"));
  EXPECT_EQ(o.command_tail, "");

  // no_sound_card arrives inverted as sound_card_present, while the port and interrupt line given
  // beside it are still passed on.
  platform::MachineConfig c = machine_config(o);
  EXPECT_EQ(c.sound_card_base, 0x240);
  EXPECT_EQ(c.sound_card_irq, 7);
  EXPECT_FALSE(c.sound_card_present);
  EXPECT_EQ(c.vbe_granularity_kb, 4);
  EXPECT_EQ(c.dos_directory, std::filesystem::path("mag"));
}

TEST(CommandLine, ValuesFollowAnEqualsSignAsWellAsABlank) {
  HostOptions o = parse_command_line({"--script=s.txt", "--max-time=5", "--wav=a=b.wav",
                                      "--scale=2", "--volume=40", "--sb-base=0x240", "--sb-irq=7",
                                      "--vbe-granularity=4", "--dir=mag", "--container=i4.exe"});
  EXPECT_EQ(o.script, std::filesystem::path("s.txt"));
  EXPECT_DOUBLE_EQ(o.max_time_s, 5);
  EXPECT_EQ(o.wav, std::filesystem::path("a=b.wav"));  // only the first '=' splits
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.volume, 40);
  // A 0x prefix is accepted too and gives the same port as the bare "240".
  EXPECT_EQ(o.sb_base, 0x240);
  EXPECT_EQ(o.sb_irq, 7);
  EXPECT_EQ(o.vbe_granularity_kb, 4);
  EXPECT_EQ(o.dos_directory, std::filesystem::path("mag"));
  EXPECT_TRUE(o.dos_directory_given);
  EXPECT_EQ(o.container, std::filesystem::path("i4.exe"));
  EXPECT_EQ(o.command_tail, "");
}

TEST(CommandLine, ShortHelpAndVersionAreOptionsOtherDashWordsAreNot) {
  EXPECT_TRUE(parse_command_line({"-h"}).help);
  EXPECT_TRUE(parse_command_line({"-V"}).version);
  // Case counts, so -H is not -h. Unknown words with a single dash go to the tail, whereas an
  // unknown word with two dashes is an error.
  const HostOptions o = parse_command_line({"-x", "-H", "/nosb"});
  EXPECT_FALSE(o.help || o.version);
  EXPECT_EQ(o.command_tail, " -x -H /nosb");
  EXPECT_EQ(parse_command_line({"--", "-h"}).command_tail, " -h");
}

TEST(CommandLine, TheContainerIsAFileAndNamesNoFolder) {
  HostOptions o = parse_command_line({"--container", "issue4.exe"});
  EXPECT_FALSE(o.dos_directory_given);
  platform::MachineConfig c = machine_config(o);
  EXPECT_EQ(c.answered_name, "ZEB-4.EXE");  // what the magazine asks DOS for
  EXPECT_EQ(c.answered_file, std::filesystem::path("issue4.exe"));
  EXPECT_EQ(machine_config(parse_command_line({})).answered_name, "");
  // The menu entry's "--container=%f" without a file: the usual choice.
  EXPECT_FALSE(parse_command_line({"--container="}).container);
}

TEST(CommandLine, Defaults) {
  HostOptions o = parse_command_line({});
  EXPECT_FALSE(o.headless);
  EXPECT_DOUBLE_EQ(o.max_time_s, 3600);
  EXPECT_EQ(o.sb_base, 0x220);
  EXPECT_EQ(o.sb_irq, 5);
  EXPECT_EQ(o.vbe_granularity_kb, 64);
  EXPECT_EQ(o.dos_directory, std::filesystem::path("."));
  EXPECT_TRUE(machine_config(o).sound_card_present);
  EXPECT_EQ(o.volume, 100);
  // --help states the same defaults.
  const std::string help = usage_text();
  // The help prints the port in hexadecimal without a prefix, a form --sb-base takes, so 220 here
  // is the 0x220 above.
  EXPECT_NE(help.find("sound card base port (default 220)"), std::string::npos) << help;
  EXPECT_NE(help.find("sound card interrupt line (default 5)"), std::string::npos) << help;
  EXPECT_NE(help.find("(default 3600"), std::string::npos) << help;
}

TEST(CommandLine, VolumeIsAPercentage) {
  // Both ends of the range are accepted, and leading zeros do not matter: "007" is 7.
  for (auto [text, volume] :
       {std::pair{"0", 0}, std::pair{"35", 35}, std::pair{"100", 100}, std::pair{"007", 7}}) {
    EXPECT_EQ(parse_command_line({"--volume", text}).volume, volume) << text;
  }
}

TEST(CommandLine, BadOptionsNameTheCause) {
  struct Case {
    Args args;
    // Text that must appear somewhere in the error's message.
    std::string mentions;
  };
  // A well-formed number can still be refused: 225 and 300 are not among the six ports, and "-0"
  // and "+5" fail for their sign although their values lie within 0 to 100.
  const Case cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--script"}, "needs a value"},
      {{"--max-time", "soon"}, "--max-time"},
      {{"--max-time", "-1"}, "--max-time"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "2x"}, "--scale"},
      {{"--sb-base", "225"}, "--sb-base"},
      {{"--sb-base", "300"}, "--sb-base"},
      {{"--sb-irq", "4"}, "--sb-irq"},
      {{"--vbe-granularity", "8"}, "--vbe-granularity"},
      {{"--volume", "101"}, "0 to 100"},
      {{"--volume", "-0"}, "--volume"},
      {{"--volume", "+5"}, "--volume"},
      {{"--volume", "50%"}, "--volume"},
      {{"--volume", ""}, "--volume"},
      {{"--volume", "99999999999"}, "0 to 100"},
      {{"--volume", "0x10"}, "--volume"},
      {{"--volume"}, "needs a value"},
      // Too large for the option's type: the range it takes, not "not a number".
      {{"--sb-base", "10000"}, "must be one of 210 220 230 240 250 260"},
      {{"--sb-irq", "300"}, "--sb-irq"},
      {{"--scale", "99999999999999999999999"}, "--scale"},
      {{"--volume="}, "--volume"},
      {{"--headless=yes"}, "takes no value"},
      {{"--help=1"}, "takes no value"},
      {{"--scale=x"}, "--scale"},
      {{"--frob=1"}, "unknown option --frob"},
  };
  for (const Case& c : cases) {
    try {
      parse_command_line(c.args);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(c.args);
    } catch (const platform::HostError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
      // A value of digits alone must be refused for its range, not as malformed. The size check
      // keeps args[1] valid for one-word cases. An empty value passes this filter too, because
      // find_first_not_of finds nothing in it.
      if (c.args.size() > 1 && c.args[1].find_first_not_of("0123456789") == std::string::npos) {
        EXPECT_EQ(std::string(e.what()).find("not a number"), std::string::npos) << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace zeb4::host
