/*
 * Checks the key table from two sides: a few browser key names must give their set-one codes, and
 * a walk over the whole table shows that no two rows clash and that each USB usage finds its own
 * row.
 */
#include "host/common/key_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zeb4::host {
namespace {

TEST(KeyTable, BrowserCodesGiveTheirSetOneKeys) {
  struct Case {
    const char* dom_code;
    uint8_t make;
    bool extended;
  };
  // The extended flag tells apart keys that share a make byte: ArrowUp and Numpad8 are both 0x48,
  // Enter and NumpadEnter both 0x1c.
  const Case cases[] = {
      {"Escape", 0x01, false},  {"Enter", 0x1c, false},     {"NumpadEnter", 0x1c, true},
      {"Space", 0x39, false},   {"F1", 0x3b, false},        {"BracketRight", 0x1b, false},
      {"Minus", 0x0c, false},   {"NumpadAdd", 0x4e, false}, {"ArrowUp", 0x48, true},
      {"Numpad8", 0x48, false}, {"PageDown", 0x51, true},   {"KeyA", 0x1e, false},
      {"Digit0", 0x0b, false},  {"AltRight", 0x38, true},
  };
  for (const Case& c : cases) {
    auto code = key_from_dom_code(c.dom_code);
    // Must end the test on a miss, as the next line dereferences the result.
    ASSERT_TRUE(code) << c.dom_code;
    EXPECT_EQ(*code, (KeyCode{c.make, c.extended})) << c.dom_code;
  }
  EXPECT_FALSE(key_from_dom_code("MediaPlayPause"));
  EXPECT_FALSE(key_from_usb_usage(0x100));
}

TEST(KeyTable, EveryKeyAppearsOnce) {
  std::set<uint16_t> usages;
  std::set<std::string> dom_codes;
  std::set<std::pair<uint8_t, bool>> codes;
  for (const HostKey& k : host_keys()) {
    EXPECT_TRUE(usages.insert(k.usb_usage).second) << k.dom_code;
    EXPECT_TRUE(dom_codes.insert(std::string(k.dom_code)).second) << k.dom_code;
    EXPECT_TRUE(codes.insert({k.code.make, k.code.extended}).second) << k.dom_code;
    EXPECT_EQ(key_from_usb_usage(k.usb_usage), k.code) << k.dom_code;
  }
}

}  // namespace
}  // namespace zeb4::host
