// The resource catalogue: every content item of the container at its fixed
// offset. One definition, shared by the magazine and by zeb4-tool.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace zeb4::control {

inline constexpr const char kContainerName[] = "ZEB-4.EXE";
inline constexpr uint32_t kRowBytes = 160;  // 80 cells of character, attribute
// 25 rows of kRowBytes.
inline constexpr uint32_t kTextScreenBytes = 4'000;
// The picture alone; its palette lies right behind it, so a picture's row in the catalogue is
// 307,200 + 768 = 307,968 bytes long.
inline constexpr uint32_t kPictureBytes = 307'200;
inline constexpr uint32_t kPaletteBytes = 768;
inline constexpr uint32_t kFontBytes = 4'096;

// Part of an item's identity, since a name need only be unique within its kind.
enum class ItemKind { kModule, kArticle, kBlankRow, kTextScreen, kPicture, kFont };

struct CatalogueRow {
  uint32_t offset;  // absolute offset in the container
  uint32_t length;  // bytes; a picture's length includes its palette
  ItemKind kind;
  std::string_view name;  // the content folder's file name for the item
  std::string_view use;
};

// The program's own bytes come first: a 512-byte DOS executable header and
// the 44,916-byte program image. The content follows without a gap.
inline constexpr uint32_t kProgramBytes = 45'428;

// An item as the table below lists it; its offset follows from the lengths
// of the items before it.
struct CatalogueItem {
  // Changing one length moves the offsets of the items listed after it, so the list must match the
  // container byte for byte.
  uint32_t length;
  ItemKind kind;
  std::string_view name;
  std::string_view use;
};

// Turns lengths into absolute offsets by a running sum that starts behind the program's bytes:
// "song-1" lies at 45,428, "song-2" at 45,428 + 25,064 = 70,492 and "song-3" at 120,492. The count
// is deduced from the list, so an added item needs no number changed here.
template <size_t count>
constexpr std::array<CatalogueRow, count> lay_out(const std::array<CatalogueItem, count>& items) {
  std::array<CatalogueRow, count> rows{};
  uint32_t offset = kProgramBytes;
  for (size_t i = 0; i < count; ++i) {
    rows[i] = {offset, items[i].length, items[i].kind, items[i].name, items[i].use};
    // Added after the row is stored, so a row gets the sum of the lengths before it and not its
    // own.
    offset += items[i].length;
  }
  return rows;
}

// In container order, each item right behind the one before.
// clang-format off
inline constexpr auto kCatalogue = lay_out(std::to_array<CatalogueItem>({
    {  25064, ItemKind::kModule,     "song-1", "Song slot 1"},
    {  50000, ItemKind::kModule,     "song-2", "Song slot 2"},
    {  75112, ItemKind::kModule,     "song-3", "Song slot 3"},
    {  99304, ItemKind::kModule,     "song-4", "Song slot 4"},
    { 118872, ItemKind::kModule,     "song-5", "Song slot 5"},
    { 140248, ItemKind::kModule,     "song-6", "Song slot 6"},
    { 184220, ItemKind::kModule,     "song-7", "Song slot 7"},
    {  11680, ItemKind::kArticle,    "intro", "Intro article"},
    {  10240, ItemKind::kArticle,    "consoles-1", "Consoles menu, item 1"},
    {  11200, ItemKind::kArticle,    "consoles-2", "Consoles menu, item 2"},
    {  10400, ItemKind::kArticle,    "consoles-3", "Consoles menu, item 3"},
    {  10880, ItemKind::kArticle,    "consoles-4", "Consoles menu, item 4"},
    {  11680, ItemKind::kArticle,    "consoles-5", "Consoles menu, item 5"},
    {  12320, ItemKind::kArticle,    "consoles-6", "Consoles menu, item 6"},
    {  19680, ItemKind::kArticle,    "consoles-7", "Consoles menu, item 7"},
    {  12480, ItemKind::kArticle,    "cover-1", "Cover Story menu, item 1"},
    {  13280, ItemKind::kArticle,    "cover-2", "Cover Story menu, item 2"},
    {  16160, ItemKind::kArticle,    "cover-3", "Cover Story menu, item 3"},
    {  14880, ItemKind::kArticle,    "cover-4", "Cover Story menu, item 4"},
    {  15840, ItemKind::kArticle,    "cover-5", "Cover Story menu, item 5"},
    {   8960, ItemKind::kArticle,    "previews-1", "Previews menu, item 1"},
    {  10720, ItemKind::kArticle,    "previews-2", "Previews menu, item 2"},
    {  11520, ItemKind::kArticle,    "previews-3", "Previews menu, item 3"},
    {  12960, ItemKind::kArticle,    "previews-4", "Previews menu, item 4"},
    {  13280, ItemKind::kArticle,    "previews-5", "Previews menu, item 5"},
    {  14400, ItemKind::kArticle,    "previews-6", "Previews menu, item 6"},
    {   9440, ItemKind::kArticle,    "reviews-1", "Reviews menu, item 1"},
    {  11680, ItemKind::kArticle,    "reviews-2", "Reviews menu, item 2"},
    {  11360, ItemKind::kArticle,    "reviews-3", "Reviews menu, item 3"},
    {  12000, ItemKind::kArticle,    "reviews-4", "Reviews menu, item 4"},
    {  12320, ItemKind::kArticle,    "reviews-5", "Reviews menu, item 5"},
    {  13760, ItemKind::kArticle,    "reviews-6", "Reviews menu, item 6"},
    {  12800, ItemKind::kArticle,    "reviews-7", "Reviews menu, item 7"},
    {  15360, ItemKind::kArticle,    "reviews-8", "Reviews menu, item 8"},
    {  16000, ItemKind::kArticle,    "reviews-9", "Reviews menu, item 9"},
    {  15680, ItemKind::kArticle,    "reviews-10", "Reviews menu, item 10"},
    {  19360, ItemKind::kArticle,    "reviews-11", "Reviews menu, item 11"},
    {  10720, ItemKind::kArticle,    "reviews2-1", "Reviews 2 menu, item 1"},
    {  11040, ItemKind::kArticle,    "reviews2-2", "Reviews 2 menu, item 2"},
    {  11200, ItemKind::kArticle,    "reviews2-3", "Reviews 2 menu, item 3"},
    {  11200, ItemKind::kArticle,    "reviews2-4", "Reviews 2 menu, item 4"},
    {  12640, ItemKind::kArticle,    "reviews2-5", "Reviews 2 menu, item 5"},
    {  14240, ItemKind::kArticle,    "reviews2-6", "Reviews 2 menu, item 6"},
    {  14880, ItemKind::kArticle,    "reviews2-7", "Reviews 2 menu, item 7"},
    {  13920, ItemKind::kArticle,    "reviews2-8", "Reviews 2 menu, item 8"},
    {  16000, ItemKind::kArticle,    "reviews2-9", "Reviews 2 menu, item 9"},
    {  15360, ItemKind::kArticle,    "reviews2-10", "Reviews 2 menu, item 10"},
    {  17440, ItemKind::kArticle,    "reviews2-11", "Reviews 2 menu, item 11"},
    {  17920, ItemKind::kArticle,    "reviews2-12", "Reviews 2 menu, item 12"},
    {  17760, ItemKind::kArticle,    "strategy-1", "Strategy menu, item 1"},
    {  19840, ItemKind::kArticle,    "strategy-2", "Strategy menu, item 2"},
    {  20000, ItemKind::kArticle,    "closing", "Closing text"},
    {kRowBytes, ItemKind::kBlankRow,   "blank-row", "One row of blank cells, read by no operation"},
    {kTextScreenBytes, ItemKind::kTextScreen, "main-menu", "Main menu"},
    {kTextScreenBytes, ItemKind::kTextScreen, "unused", "Text screen read by no operation"},
    {kTextScreenBytes, ItemKind::kTextScreen, "consoles-menu", "Consoles menu"},
    {kTextScreenBytes, ItemKind::kTextScreen, "cover-menu", "Cover Story menu"},
    {kTextScreenBytes, ItemKind::kTextScreen, "previews-menu", "Previews menu"},
    {kTextScreenBytes, ItemKind::kTextScreen, "reviews-menu", "Reviews menu"},
    {kTextScreenBytes, ItemKind::kTextScreen, "reviews2-menu", "Reviews 2 menu"},
    {kTextScreenBytes, ItemKind::kTextScreen, "strategy-menu", "Strategy menu"},
    {kTextScreenBytes, ItemKind::kTextScreen, "shots-menu", "Screen Shots menu"},
    {kTextScreenBytes, ItemKind::kTextScreen, "options", "Options screen"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "intro-1", "Intro picture 1"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "intro-2", "Intro picture 2"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "closing", "Closing picture"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "shot-1", "Screen Shots menu, item 1"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "shot-2", "Screen Shots menu, item 2"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "shot-3", "Screen Shots menu, item 3"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "shot-4", "Screen Shots menu, item 4"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "shot-5", "Screen Shots menu, item 5"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "shot-6", "Screen Shots menu, item 6"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "shot-7", "Screen Shots menu, item 7"},
    {kPictureBytes + kPaletteBytes, ItemKind::kPicture,    "shot-8", "Screen Shots menu, item 8"},
    {kFontBytes, ItemKind::kFont,       "normal", "Font choice 1 (Normal)"},
    {kFontBytes, ItemKind::kFont,       "small", "Font choice 3 (Small)"},
}));
// clang-format on

// The whole file's length.
inline constexpr uint32_t kContainerBytes = kCatalogue.back().offset + kCatalogue.back().length;

// A byte count in digits grouped by threes ("4,790,728"), for messages.
constexpr std::array<char, 16> grouped_digits(uint32_t n) {
  // Builds the text backwards, lowest digit first, and then turns it round: 45,428 is gathered as
  // "824,54". The largest 32-bit value takes 13 characters with its commas, so the zero-filled
  // arrays keep at least three zero bytes at the end, and those terminate the text.
  std::array<char, 16> reversed{}, text{};
  size_t length = 0;
  // The test comes last so that 0 still yields one digit.
  do {
    // Every fourth place, 3, 7 and 11, is a comma. It is written only when another digit follows,
    // so 123 gets no comma in front.
    if (length % 4 == 3) reversed[length++] = ',';
    reversed[length++] = char('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (size_t i = 0; i < length; ++i) text[i] = reversed[length - 1 - i];
  return text;
}
inline constexpr std::array<char, 16> kContainerBytesDigits = grouped_digits(kContainerBytes);
// Made from the bare pointer, so its length stops at the first zero byte, 9 for "4,790,728", and
// not at the array's 16. It points into the array above, which has to live as long as the view
// does.
inline constexpr std::string_view kContainerBytesText{kContainerBytesDigits.data()};

// The lookup for a name that may not exist: it gives an empty result where item() throws. Of two
// items with one name it returns the earlier in container order, so "closing" gives the article
// and not the picture.
constexpr std::optional<CatalogueRow> find_item(std::string_view name) {
  for (const auto& row : kCatalogue) {
    if (row.name == name) return row;
  }
  return std::nullopt;
}

// The row of a name that is known to exist, of any kind or of the kind
// given (a name may serve two kinds: "closing" is an article and a picture);
// a wrong name does not compile where it is used in a constant expression.
constexpr const CatalogueRow& item(std::string_view name) {
  // The first match wins, so a name that serves two kinds needs the overload below. The reference
  // points into kCatalogue itself and stays valid for the whole run.
  for (const auto& row : kCatalogue) {
    if (row.name == name) return row;
  }
  // Outside a constant expression this is an ordinary exception that the caller has to expect.
  throw std::invalid_argument("no catalogue item of that name");
}

// Tells apart items that share a name: "closing" as an article is 20,000 bytes long, as a picture
// 307,968.
constexpr const CatalogueRow& item(ItemKind kind, std::string_view name) {
  for (const auto& row : kCatalogue) {
    if (row.kind == kind && row.name == name) return row;
  }
  throw std::invalid_argument("no catalogue item of that kind and name");
}

// The offsets of `count` items of one kind named prefix-1, prefix-2, ...
template <size_t count>
constexpr std::array<uint32_t, count> numbered_offsets(ItemKind kind, std::string_view prefix) {
  // Filled in step with found, so index 0 holds the item numbered 1.
  std::array<uint32_t, count> offsets{};
  size_t found = 0;
  for (const auto& row : kCatalogue) {
    // The character behind the prefix must be a dash, which keeps "reviews2-1" out of a search for
    // "reviews". The size is tested first, because a name equal to the prefix has no character
    // there to look at.
    if (row.kind != kind || !row.name.starts_with(prefix) || row.name.size() <= prefix.size() ||
        row.name[prefix.size()] != '-') {
      continue;
    }
    size_t number = 0;
    // Reads the rest of the name as a decimal number, so "10" becomes 1 * 10 + 0 = 10. It must
    // consist of digits only.
    for (char c : row.name.substr(prefix.size() + 1)) number = number * 10 + size_t(c - '0');
    // In container order, numbered from 1 without a gap.
    if (number != found + 1 || found == count) {
      // Also reached when a further item turns up after count were found, which keeps the store
      // below inside the array.
      throw std::invalid_argument("numbered items out of order or too many");
    }
    offsets[found++] = row.offset;
  }
  // The callers below are constants, so adding or removing a song or a shot stops the build until
  // the count in their template argument is changed too.
  if (found != count) throw std::invalid_argument("fewer numbered items than expected");
  return offsets;
}

// Offsets the magazine's operations use by name; a picture's palette follows it.
inline constexpr std::array<uint32_t, 7> kSongOffsets =
    numbered_offsets<7>(ItemKind::kModule, "song");
// 45,428 program bytes and 692,820 bytes of songs put the intro at 738,248; its 11,680 bytes are
// 73 rows.
inline constexpr uint32_t kIntroArticleOffset = item(ItemKind::kArticle, "intro").offset;
inline constexpr uint32_t kIntroArticleLength = item(ItemKind::kArticle, "intro").length;
// The kind is needed here and for the closing picture below, as the two share their name.
inline constexpr uint32_t kClosingTextOffset = item(ItemKind::kArticle, "closing").offset;
inline constexpr uint32_t kClosingTextLength = item(ItemKind::kArticle, "closing").length;
inline constexpr uint32_t kBlankRowOffset = item("blank-row").offset;
inline constexpr uint32_t kMainMenuScreen = item("main-menu").offset;
inline constexpr uint32_t kConsolesMenuScreen = item("consoles-menu").offset;
inline constexpr uint32_t kCoverStoryMenuScreen = item("cover-menu").offset;
inline constexpr uint32_t kPreviewsMenuScreen = item("previews-menu").offset;
inline constexpr uint32_t kReviewsMenuScreen = item("reviews-menu").offset;
inline constexpr uint32_t kReviews2MenuScreen = item("reviews2-menu").offset;
inline constexpr uint32_t kStrategyMenuScreen = item("strategy-menu").offset;
inline constexpr uint32_t kScreenShotsMenuScreen = item("shots-menu").offset;
inline constexpr uint32_t kOptionsScreen = item("options").offset;
inline constexpr uint32_t kIntroPicture1 = item("intro-1").offset;
// A palette has no row of its own in the catalogue; it is found by stepping over the picture's
// 307,200 bytes.
inline constexpr uint32_t kIntroPalette1 = kIntroPicture1 + kPictureBytes;
inline constexpr uint32_t kIntroPicture2 = item("intro-2").offset;
inline constexpr uint32_t kIntroPalette2 = kIntroPicture2 + kPictureBytes;
inline constexpr uint32_t kClosingPicture = item(ItemKind::kPicture, "closing").offset;
inline constexpr uint32_t kClosingPalette = kClosingPicture + kPictureBytes;
// Indexed from 0, while the menu's items count from 1: item 1 of Screen Shots is entry 0,
// "shot-1".
inline constexpr std::array<uint32_t, 8> kScreenShotPictures =
    numbered_offsets<8>(ItemKind::kPicture, "shot");
// The container holds fonts for choices 1 and 3 only; no item is listed for choice 2.
inline constexpr uint32_t kNormalFontOffset = item(ItemKind::kFont, "normal").offset;
// The last item: 4,790,728 - 4,096 puts it at 4,786,632, so a change to any length before it shows
// up here.
inline constexpr uint32_t kSmallFontOffset = item(ItemKind::kFont, "small").offset;

}  // namespace zeb4::control
