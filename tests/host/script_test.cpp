/*
 * Checks how a script's text becomes a list of timed input actions. parse_script walks the text
 * with a running clock in machine time and stamps each action with that clock and its source line;
 * it also gathers the file names to be written and the end time. Key names go through
 * key_from_name, which yields a make code and an extended flag, or nothing for an unknown name.
 * The rest pins down quoting, line ends and the exact wording of refusals, which reach the caller
 * as platform::HostError.
 */
#include "host/common/script.h"

#include <gtest/gtest.h>

namespace zeb4::host {
namespace {

using platform::kNanosPerMilli;

TEST(KeyNames, NamesLettersDigitsAndScanCodes) {
  struct Case {
    const char* name;
    uint8_t make;
    bool extended;
  };
  // The extended flag is part of a key's identity: "Up" and "0x48" share make code 0x48 and differ
  // only in the flag. A code given in hex comes out without it. Names match in either case, so
  // "esc" and "Esc" are the same key.
  const Case cases[] = {
      {"Esc", 0x01, false},      {"Enter", 0x1c, false},   {"Space", 0x39, false},
      {"F1", 0x3b, false},       {"Up", 0x48, true},       {"Down", 0x50, true},
      {"Left", 0x4b, true},      {"Right", 0x4d, true},    {"Home", 0x47, true},
      {"End", 0x4f, true},       {"PgUp", 0x49, true},     {"PgDn", 0x51, true},
      {"Minus", 0x0c, false},    {"Equals", 0x0d, false},  {"LBracket", 0x1a, false},
      {"RBracket", 0x1b, false}, {"KpMinus", 0x4a, false}, {"KpPlus", 0x4e, false},
      {"a", 0x1e, false},        {"Q", 0x10, false},       {"m", 0x32, false},
      {"z", 0x2c, false},        {"1", 0x02, false},       {"0", 0x0b, false},
      {"9", 0x0a, false},        {"0x1C", 0x1c, false},    {"0x48", 0x48, false},
      {"esc", 0x01, false},      {"pgdn", 0x51, true},
  };
  for (const Case& c : cases) {
    auto code = key_from_name(c.name);
    // ASSERT rather than EXPECT, because the next two checks dereference the optional.
    ASSERT_TRUE(code) << c.name;
    EXPECT_EQ(code->make, c.make) << c.name;
    EXPECT_EQ(code->extended, c.extended) << c.name;
  }
  // The hex form is refused at both edges, 0x00 and 0x80; in scan code set 1 the top bit marks a
  // release, so a make code stays below 0x80. A name has to match as a whole: "Escape" is not
  // taken for "Esc", nor "ab" for "a".
  for (const char* bad : {"", "Escape", "0x", "0x80", "0x00", "0x1G", "!", "F13", "ab"}) {
    EXPECT_FALSE(key_from_name(bad)) << bad;
  }
}

TEST(Script, EveryCommandAtItsMachineTime) {
  Script s = parse_script(
      "# a comment line\n"
      "wait 1000\n"
      "press Enter   # trailing comment\n"
      "release Enter\n"
      "tap Down\n"
      "tap Esc 100\n"
      "\n"
      "   mouse -8 16\n"
      "button left down\n"
      "button right up\n"
      "wait 5\n"
      "shot out/a.png\n"
      "state s.json\n"
      "wait 250\n",
      "s.txt");
  // Two taps give two actions each, the seven other input and capture commands one each, and the
  // waits none: 4 + 7 = 11. The checks below index into the list, so a wrong count has to end the
  // test here.
  ASSERT_EQ(s.actions.size(), 11u);
  struct Expected {
    ActionKind kind;
    int64_t at_ms;
    int line;
  };
  const Expected expected[] = {
      {ActionKind::kPress, 1000, 3},   {ActionKind::kRelease, 1000, 4},
      {ActionKind::kPress, 1000, 5},   {ActionKind::kRelease, 1040, 5},
      {ActionKind::kPress, 1040, 6},   {ActionKind::kRelease, 1140, 6},
      {ActionKind::kMouse, 1140, 8},   {ActionKind::kButton, 1140, 9},
      {ActionKind::kButton, 1140, 10}, {ActionKind::kShot, 1145, 12},
      {ActionKind::kState, 1145, 13},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(s.actions[i].kind, expected[i].kind) << i;
    EXPECT_EQ(s.actions[i].at, expected[i].at_ms * kNanosPerMilli) << i;
    EXPECT_EQ(s.actions[i].line, expected[i].line) << i;
  }
  EXPECT_EQ(s.actions[0].key, (KeyCode{0x1c, false}));
  EXPECT_EQ(s.actions[2].key, (KeyCode{0x50, true}));
  EXPECT_EQ(s.actions[6].dx, -8);
  EXPECT_EQ(s.actions[6].dy, 16);
  // Buttons are numbered 0 for left and 1 for right.
  EXPECT_EQ(s.actions[7].button, 0);
  EXPECT_TRUE(s.actions[7].down);
  EXPECT_EQ(s.actions[8].button, 1);
  EXPECT_FALSE(s.actions[8].down);
  // Shots and states share one list of file names, in the order of the script.
  EXPECT_EQ(s.captures, (std::vector<std::string>{"out/a.png", "s.json"}));
  EXPECT_EQ(s.actions[9].kind, ActionKind::kShot);
  // The last wait only moves the end.
  EXPECT_EQ(s.end, 1395 * kNanosPerMilli);
}

TEST(Script, StateCommandAndCrLfLines) {
  // The carriage return must not stick to the last word of a line: it would spoil the number in
  // "wait 10\r" and become part of the file name.
  Script s = parse_script("wait 10\r\nstate now.json\r\n", "s.txt");
  ASSERT_EQ(s.actions.size(), 1u);
  EXPECT_EQ(s.actions[0].kind, ActionKind::kState);
  EXPECT_EQ(s.captures, std::vector<std::string>{"now.json"});
  EXPECT_EQ(s.actions[0].at, 10 * kNanosPerMilli);
}

TEST(Script, FileNamesMayBeQuotedAndAByteOrderMarkIsSkipped) {
  Script s = parse_script(
      "\xEF\xBB\xBFwait 10\n"
      "shot \"my shot.png\"  # a name with a blank\n"
      "state \"#1 \\\"best\\\" \\\\ state.json\"\n"
      "shot plain.png#comment\n"
      "shot \"\"\n",
      "s.txt");
  EXPECT_EQ(s.captures, (std::vector<std::string>{"my shot.png", "#1 \"best\" \\ state.json",
                                                  "plain.png", ""}));
  // Had the byte-order mark stayed on the first word, "wait" would have been an unknown command.
  EXPECT_EQ(s.actions.front().at, 10 * kNanosPerMilli);
}

TEST(Script, WheelNotchesTowardTheUserArePositive) {
  Script s = parse_script("wheel 3\nwait 200\nwheel -2\n", "s.txt");
  // A wheel command is one action that carries its signed count, not one action per notch.
  ASSERT_EQ(s.actions.size(), 2u);
  EXPECT_EQ(s.actions[0].kind, ActionKind::kWheel);
  EXPECT_EQ(s.actions[0].notches, 3);
  EXPECT_EQ(s.actions[1].notches, -2);
  EXPECT_EQ(s.actions[1].at, 200 * kNanosPerMilli);
}

TEST(Script, BadLineIsRefusedWithItsNumber) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"jump 3", "s.txt line 1: unknown command 'jump'"},
      {"wait 10\n\n# fine\npress Escape", "s.txt line 4: unknown key 'Escape'"},
      {"wait", "s.txt line 1: wait takes 1 argument, got 0"},
      {"wait -5", "s.txt line 1: out of range"},
      {"wait 1.5", "s.txt line 1: not a number: '1.5'"},
      {"tap Esc 10 20", "s.txt line 1: tap takes 1 or 2 arguments, got 3"},
      {"press", "s.txt line 1: press takes 1 argument, got 0"},
      {"mouse 3", "s.txt line 1: mouse takes 2 arguments, got 1"},
      {"mouse 3 x", "s.txt line 1: not a number: 'x'"},
      {"wheel", "s.txt line 1: wheel takes 1 argument, got 0"},
      {"wheel 1001", "s.txt line 1: out of range"},
      {"wait 1\nbutton middle down", "s.txt line 2: button must be left or right"},
      {"button left pressed", "s.txt line 1: button state must be down or up"},
      {"shot", "s.txt line 1: shot takes 1 argument, got 0"},
      {"state a.json b.json", "s.txt line 1: state takes 1 argument, got 2"},
      {"shot my shot.png", "s.txt line 1: shot takes 1 argument, got 2"},
      {"wait 1\nshot \"my shot.png", "s.txt line 2: a quoted word needs its closing quote"},
      {"shot \"a\"b.png", "s.txt line 1: a quoted word needs its closing quote, and a blank"},
      // A byte-order mark anywhere but at the start is part of a word.
      {"wait 1\n\xEF\xBB\xBFwait 1", "s.txt line 2: unknown command '\xEF\xBB\xBFwait'"},
  };
  for (const Case& c : cases) {
    try {
      parse_script(c.text, "s.txt");
      // Reached only when nothing was thrown. It is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const platform::HostError& e) {
      // rfind with position 0 finds the text only at the very start, so this is a prefix test: a
      // message may go on after the part given in the table.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(Script, MissingFileIsAHostError) {
  // The directory does not exist either, so the outcome does not depend on where the test runs.
  EXPECT_THROW(load_script("/nonexistent/zeb4-script.txt"), platform::HostError);
}

}  // namespace
}  // namespace zeb4::host
