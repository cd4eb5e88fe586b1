// Running zeb4-tool's commands in a test, in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/container/container.h"

namespace zeb4::tool::test {

// Runs a command; its report on stdout is not part of the test's output.
inline int run(const Command& command, const std::vector<std::string>& args,
               std::string* out = nullptr) {
  testing::internal::CaptureStdout();
  const int status = command.run(args);
  const std::string printed = testing::internal::GetCapturedStdout();
  if (out) *out = printed;
  return status;
}

// A fresh folder per test, removed afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("zeb4-tool-test-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

// A container built from the fixture folder, shared by the tests that only read it.
inline const Bytes& fixture_container() {
  static const Bytes container = [] {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zeb4-tool-fixture-" + std::to_string(getpid()));
    write_content_folder(folder);
    BuildResult result = build_container({folder});
    std::filesystem::remove_all(folder);
    for (const auto& error : result.errors) ADD_FAILURE() << error;
    return result.container;
  }();
  return container;
}

}  // namespace zeb4::tool::test
