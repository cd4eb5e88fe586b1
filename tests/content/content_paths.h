// Where the content build leaves the generated songs, pictures and fonts.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zeb4::content_test {

#ifdef ZEB4_CONTENT_DIR
inline std::string generated(const std::string& name) {
  return std::string(ZEB4_CONTENT_DIR) + "/" + name;
}
#define ZEB4_NEEDS_CONTENT() (void)0
#else
inline std::string generated(const std::string& name) {
  return name;
}
#define ZEB4_NEEDS_CONTENT() \
  GTEST_SKIP() << "the default magazine's content is not built (ZEB4_CONTENT=OFF)"
#endif

}  // namespace zeb4::content_test
