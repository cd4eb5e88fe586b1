// The README's option and script tables list what the program's own tables
// hold: every row, and each with the argument the program names.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host/common/options.h"
#include "host/common/script.h"

namespace zeb4::host {
namespace {

// The `code` spans of the first column of the README table whose header line
// is `header`, in order; "\|" in a cell is a '|'.
std::vector<std::string> first_column_spans(const std::string& header) {
  std::ifstream file(std::string(ZEB4_SOURCE_DIR) + "/README.md");
  std::stringstream all;
  all << file.rdbuf();
  std::istringstream lines(all.str());
  std::string line;
  while (std::getline(lines, line) && line != header) {
  }
  std::vector<std::string> spans;
  std::getline(lines, line);  // | --- | --- |
  while (std::getline(lines, line) && line.starts_with("|")) {
    std::string cell;
    for (size_t i = 1; i < line.size() && line[i] != '|'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') ++i;
      cell += line[i];
    }
    for (size_t open = cell.find('`'); open != std::string::npos;) {
      const size_t close = cell.find('`', open + 1);
      spans.push_back(cell.substr(open + 1, close - open - 1));
      open = cell.find('`', close + 1);
    }
  }
  return spans;
}

TEST(ReadmeTables, TheOptionTableNamesEveryOptionWithItsArgument) {
  std::set<std::string> program;
  for (const HostOption& option : host_options()) {
    std::string spelled(option.name);
    if (!option.argument.empty()) spelled.append(" ").append(option.argument);
    program.insert(spelled);
    if (!option.short_name.empty()) program.insert(std::string(option.short_name));
  }
  const auto spans = first_column_spans("| option | meaning |");
  const std::set<std::string> readme(spans.begin(), spans.end());
  EXPECT_EQ(readme, program);
  EXPECT_EQ(readme.size(), spans.size()) << "an option listed twice";
}

TEST(ReadmeTables, TheScriptTableNamesEveryCommandWithItsArguments) {
  std::vector<std::string> program;
  for (const ScriptCommand& command : script_commands()) {
    program.push_back(std::string(command.name).append(" ").append(command.arguments));
  }
  EXPECT_EQ(first_column_spans("| command | meaning |"), program);
}

}  // namespace
}  // namespace zeb4::host
