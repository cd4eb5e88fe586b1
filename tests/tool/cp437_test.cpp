#include "zeb4-tool/common/cp437.h"

#include <gtest/gtest.h>

namespace zeb4::tool {
namespace {

TEST(CodePage437, EveryCodeHasItsOwnCharacterAndComesBack) {
  // Code 00h shows blank and has no character of its own; every other code
  // maps to a character no other code shares, so markup can name any cell.
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(c)), c) << std::hex << code;
  }
  EXPECT_EQ(cp437_to_unicode(0x15), U'\u00a7');  // section sign
  EXPECT_EQ(cp437_to_unicode(0xCF), U'\u2567');
}

}  // namespace
}  // namespace zeb4::tool
