// The eleven generated pictures: 640x480 indexed PNGs with a palette of
// their own, each a scene of many colours, no two alike.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content_paths.h"

namespace zeb4::content_test {
namespace {

// The defaults, with indexed false, also stand for a file that could not be opened or decoded.
struct IndexedPicture {
  int width = 0, height = 0, palette_size = 0;
  bool indexed = false;
  std::vector<uint8_t> pixels;
};

// A missing file and a libpng error both come back as an empty picture, so the caller's one check
// of indexed catches either. Pixels stay empty for a PNG of another format, though its size is
// still filled in.
IndexedPicture read_png(const std::string& path) {
  IndexedPicture picture;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return picture;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, libpng reports a fatal error by jumping back here, so the read
  // structs are freed on this path as well as at the end.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return IndexedPicture{};
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  picture.indexed =
      png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
  png_colorp palette = nullptr;
  png_get_PLTE(png, info, &palette, &picture.palette_size);
  // At 8 bits an index takes one byte, so a row is width bytes and fits its slice of pixels; a
  // truecolour row would run past it.
  if (picture.indexed) {
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
      png_read_row(png, &picture.pixels[static_cast<size_t>(y) * picture.width], nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return picture;
}

TEST(Pictures, AreIndexedScenesOfManyColoursEachItsOwn) {
  ZEB4_NEEDS_CONTENT();
  const std::vector<std::string> names = {"intro-1", "intro-2", "closing", "shot-1",
                                          "shot-2",  "shot-3",  "shot-4",  "shot-5",
                                          "shot-6",  "shot-7",  "shot-8"};
  std::set<uint64_t> seen;  // FNV-1a hashes of the pixels
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const IndexedPicture p = read_png(generated(name + ".png"));
    ASSERT_TRUE(p.indexed);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.palette_size, 256);
    // These are palette indices, not colours: two entries of the same colour count as two.
    const std::set<uint8_t> used(p.pixels.begin(), p.pixels.end());
    EXPECT_GE(used.size(), 64u) << "a picture of few colours is no scene";
    // No colour fills most of the picture: it is drawn, not a flat field.
    std::vector<size_t> count(256, 0);
    for (uint8_t v : p.pixels) ++count[v];
    // At 640x480 there are 307200 pixels, so the commonest index must cover fewer than 76800.
    EXPECT_LT(*std::max_element(count.begin(), count.end()), p.pixels.size() / 4);
    uint64_t hash = 14695981039346656037u;
    // The palette is left out of the hash: the same indices under other colours still count as the
    // same picture.
    for (uint8_t v : p.pixels) hash = (hash ^ v) * 1099511628211u;
    EXPECT_TRUE(seen.insert(hash).second) << "the same picture twice";
  }
}

}  // namespace
}  // namespace zeb4::content_test
