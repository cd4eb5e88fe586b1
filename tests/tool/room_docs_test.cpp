// docs/content.md gives every slot's room; its table must say what the
// catalogue says, or an author writes to a room that is not there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "control/catalogue.h"

namespace zeb4 {
namespace {

// The numbers of a "| item | n, n, ... unit |" row, commas of thousands dropped.
std::vector<uint32_t> numbers_of_row(const std::string& docs, const std::string& item) {
  const size_t at = docs.find("| " + item + " | ");
  if (at == std::string::npos) return {};
  std::string cell = docs.substr(at + item.size() + 5, docs.find('\n', at) - at - item.size() - 5);
  std::vector<uint32_t> numbers;
  uint32_t value = 0;
  bool in_number = false;
  for (size_t i = 0; i <= cell.size(); ++i) {
    const char c = i < cell.size() ? cell[i] : ' ';
    if (c >= '0' && c <= '9') {
      value = value * 10 + uint32_t(c - '0');
      in_number = true;
    } else if (c == ',' && i + 1 < cell.size() && cell[i + 1] != ' ') {
      continue;  // a thousands comma
    } else if (in_number) {
      numbers.push_back(value);
      value = 0;
      in_number = false;
    }
  }
  return numbers;
}

TEST(RoomDocs, TheTableOfRoomsIsTheCatalogues) {
  std::ifstream in(ZEB4_SOURCE_DIR "/docs/content.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string docs = text.str();
  // Songs: "1: 25,064, 2: 50,000, ..." gives slot number and bytes in turn.
  std::vector<uint32_t> songs;
  for (size_t i = 0; i < 7; ++i) {
    songs.push_back(uint32_t(i + 1));
    songs.push_back(control::kCatalogue[i].length);
  }
  EXPECT_EQ(numbers_of_row(docs, "songs"), songs);
  for (const char* prefix : {"consoles", "cover", "previews", "reviews", "reviews2", "strategy"}) {
    std::vector<uint32_t> rows;
    for (const auto& row : control::kCatalogue) {
      const std::string name(row.name);
      if (row.kind == control::ItemKind::kArticle &&
          name.rfind(std::string(prefix) + "-", 0) == 0 &&
          name.find_first_not_of("0123456789", std::string(prefix).size() + 1) ==
              std::string::npos) {
        rows.push_back(row.length / 160);
      }
    }
    const std::string item =
        std::string(prefix) + "-1 ... " + prefix + "-" + std::to_string(rows.size());
    EXPECT_EQ(numbers_of_row(docs, item), rows) << item;
  }
  for (const char* name : {"intro", "closing"}) {
    EXPECT_EQ(numbers_of_row(docs, name),
              std::vector<uint32_t>{control::item(control::ItemKind::kArticle, name).length / 160})
        << name;
  }
}

}  // namespace
}  // namespace zeb4
