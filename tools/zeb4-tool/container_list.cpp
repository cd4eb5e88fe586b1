#include <bitset>
#include <cstdio>
#include <string>

#include "zeb4-tool/container.h"
#include "zeb4-tool/cp437.h"
#include "zeb4-tool/module_import.h"
#include "zeb4-tool/text_cells.h"

namespace zeb4::tool {

namespace {

using control::CatalogueRow;
using control::ItemKind;

constexpr size_t kFirstWords = 40;
constexpr uint8_t kFirstFrameCode = 0xB0;  // shades, box drawing and blocks: B0h-DFh
constexpr uint8_t kLastFrameCode = 0xDF;
constexpr size_t kGlyphs = 256;
constexpr size_t kGlyphRows = 16;

bool blank_cell(uint8_t code) {
  return code == kSpace || code == 0 || code == kNoBreakSpace;
}

// The first letters of the text, blanks collapsed, as UTF-8.
std::string first_words(ByteView cells) {
  std::string words;
  size_t count = 0;
  bool gap = false;
  for (size_t i = 0; i < cells.size() && count < kFirstWords; i += 2) {
    const uint8_t code = cells[i];
    // Box drawing and blocks frame the words; they are not words themselves.
    if (blank_cell(code) || (code >= kFirstFrameCode && code <= kLastFrameCode)) {
      gap = count > 0;
      continue;
    }
    if (gap) words += ' ', ++count, gap = false;
    append_utf8(words, cp437_to_unicode(code));
    ++count;
  }
  return words;
}

std::string describe_text(ByteView cells) {
  size_t rows = cells.size() / kRowBytes;
  size_t used = rows;
  while (used > 0) {
    const ByteView row = cells.subspan((used - 1) * kRowBytes, kRowBytes);
    bool blank = true;
    for (size_t i = 0; i < row.size(); i += 2) blank &= blank_cell(row[i]);
    if (!blank) break;
    --used;
  }
  return std::to_string(rows) + " rows (" + std::to_string(used) + " used): \"" +
         first_words(cells) + "\"";
}

std::string describe(const CatalogueRow& row, ByteView item) {
  switch (row.kind) {
    case ItemKind::kModule: {
      try {
        const ModuleHeader header = read_module_header(item);
        std::string text;
        if (header.fifteen_samples) {
          text = "15-sample module";
        } else {
          text += '"';
          text += module_title(header);
          text += '"';
        }
        text += ", ";
        text += std::to_string(header.pattern_count);
        text += " patterns, song length ";
        text += std::to_string(header.song_length);
        return text;
      } catch (const ImportError& e) {
        return e.what();
      }
    }
    case ItemKind::kArticle:
    case ItemKind::kTextScreen:
      return describe_text(item);
    case ItemKind::kBlankRow:
      return describe_text(item);
    case ItemKind::kPicture: {
      std::bitset<256> colours;
      for (size_t i = 0; i < control::kPictureBytes; ++i) colours.set(item[i]);
      return std::to_string(colours.count()) + " colours";
    }
    case ItemKind::kFont: {
      int drawn = 0;
      for (size_t glyph = 0; glyph < kGlyphs; ++glyph) {
        bool any = false;
        for (size_t r = 0; r < kGlyphRows; ++r) any |= item[glyph * kGlyphRows + r] != 0;
        drawn += any;
      }
      return std::to_string(drawn) + " of 256 glyphs drawn";
    }
  }
  return {};
}

}  // namespace

std::vector<std::string> list_container(ByteView container) {
  std::vector<std::string> lines;
  for (const auto& row : control::kCatalogue) {
    std::string what = row.offset + row.length <= container.size()
                           ? describe(row, container.subspan(row.offset, row.length))
                           : "missing: the file ends at " + std::to_string(container.size());
    char head[160];
    std::snprintf(head, sizeof head, "%-12.*s %-11.*s %9u %7u  %-44.*s ",
                  static_cast<int>(row.name.size()), row.name.data(),
                  static_cast<int>(kind_name(row.kind).size()), kind_name(row.kind).data(),
                  row.offset, row.length, static_cast<int>(row.use.size()), row.use.data());
    lines.push_back(head + what);
  }
  return lines;
}

}  // namespace zeb4::tool
