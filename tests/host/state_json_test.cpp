/*
 * Fills a Snapshot with values that are easy to tell apart, has write_state_json print it to a
 * string stream and checks the text piece by piece. The two helpers stand in for a JSON parser:
 * value_of cuts out the text after a key, and count_numbers counts the entries of an array cut out
 * that way. The checks therefore fix the layout as well as the values, down to the space after
 * each colon and the newline at the end.
 */
#include "host/common/state_json.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zeb4::host {
namespace {

// The value text after "key": in the JSON, up to the end of its array,
// object, string or number.
std::string value_of(const std::string& json, const std::string& key) {
  // The extra 4 are the two quotes, the colon and the space around the key. A missing key gives an
  // empty string, which fails the comparison that uses it.
  size_t at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return {};
  at += key.size() + 4;
  char open = json[at];
  char close = open == '[' ? ']' : open == '{' ? '}' : open == '"' ? '"' : 0;
  // Stops at the first closing character, so a value that nests its own kind of bracket would be
  // cut short.
  size_t end = close ? json.find(close, at + 1) + 1 : json.find_first_of(",}\n", at);
  return json.substr(at, end - at);
}

// Numbers in an array such as "[1,22,3]".
size_t count_numbers(const std::string& array) {
  size_t count = 0;
  bool in_number = false;
  for (char c : array) {
    bool digit = c >= '0' && c <= '9';
    // Counts only the step from a non-digit to a digit, so 22 counts once.
    count += digit && !in_number;
    in_number = digit;
  }
  return count;
}

TEST(StateJson, EveryFieldWithItsValue) {
  platform::Snapshot s;
  s.time = 1'234'567'891;
  s.mode = 0x101;
  s.crtc[0x0c] = 0x12;
  s.crtc[0x18] = 0x80;
  s.start_address = 0x1234;
  s.preset_row_scan = 7;
  s.line_compare = 384;
  s.dac[0] = 63;
  s.dac[767] = 42;
  s.text.assign(0x8000, 0);
  s.text[0] = 0xab;
  s.text[1] = 0x07;
  s.cursor = {6, 7, 24, 79, false};
  s.mouse = {320, 100, 3, true};
  s.vbe_window = {5, 4};
  s.int1c_hooked = true;
  s.dsp = {true, 16129};
  std::ostringstream out;
  write_state_json(out, s);
  std::string json = out.str();

  // 1,234,567,891 ns are 1234 ms and 567,891 millionths.
  EXPECT_EQ(value_of(json, "time_ms"), "1234.567891");
  EXPECT_EQ(value_of(json, "mode"), "257");
  std::string registers = value_of(json, "registers");
  EXPECT_EQ(count_numbers(registers), 0x19u);
  EXPECT_NE(registers.find(",18,"), std::string::npos);  // register 0Ch
  EXPECT_EQ(registers.substr(registers.size() - 5), ",128]");
  EXPECT_EQ(value_of(json, "start_address"), "4660");
  EXPECT_EQ(value_of(json, "preset_row_scan"), "7");
  EXPECT_EQ(value_of(json, "line_compare"), "384");
  std::string dac = value_of(json, "dac");
  EXPECT_EQ(count_numbers(dac), 768u);
  EXPECT_EQ(dac.substr(0, 4), "[63,");
  EXPECT_EQ(dac.substr(dac.size() - 4), ",42]");
  std::string text = value_of(json, "text");
  // Two quotes and two hex digits for each of the 32,768 bytes.
  EXPECT_EQ(text.size(), 2 + 2 * 0x8000u);
  EXPECT_EQ(text.substr(0, 5), "\"ab07");
  EXPECT_EQ(value_of(json, "cursor"),
            "{\"start\": 6, \"end\": 7, \"row\": 24, \"column\": 79, \"visible\": false}");
  EXPECT_EQ(value_of(json, "mouse"),
            "{\"x\": 320, \"y\": 100, \"buttons\": 3, \"pointer_shown\": true}");
  EXPECT_EQ(value_of(json, "vbe_window"), "{\"position\": 5, \"granularity_kb\": 4}");
  EXPECT_EQ(value_of(json, "interrupts"), "{\"int1c_hooked\": true}");
  EXPECT_EQ(value_of(json, "dsp"), "{\"playing\": true, \"rate\": 16129}");
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.substr(json.size() - 2), "}\n");
}

TEST(StateJson, WholeMillisecondsKeepTheirFraction) {
  platform::Snapshot s;
  // The 40 ns must print as 000040; without the leading zeros the value would read 5.40.
  s.time = 5 * platform::kNanosPerMilli + 40;
  std::ostringstream out;
  write_state_json(out, s);
  EXPECT_EQ(value_of(out.str(), "time_ms"), "5.000040");
}

}  // namespace
}  // namespace zeb4::host
