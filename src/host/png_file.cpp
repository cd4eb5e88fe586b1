/*
 * Converts between frames and PNG files with libpng, carrying the pixel aspect in the pHYs chunk
 * so that a picture read back has its shape. Both directions handle errors alike: libpng calls
 * on_png_error(), which stores the message and jumps back to the setjmp() of the running function,
 * and that frees libpng's structures and throws HostError. A frame's pixel is one 32-bit number
 * with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
 */
#include "host/png_file.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>

#include "platform/types.h"

namespace zeb4::host {
namespace {

using platform::HostError;

// Resolution of the aspect ratio: the 1.35 of text mode is exact at 1/100000.
constexpr double kAspectDenominator = 100'000.0;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng requires that its error handler never return. The message is copied first, since the
// caller reads it after the jump.
[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  *why = message;
  png_longjmp(png, 1);
}
// With no handler given, libpng would print its warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

// Pixels per unit run opposite to pixel size: an aspect of 1.25 gives 80000 across and 100000
// down, which the common divisor 20000 reduces to 4 and 5.
PngAspect png_aspect(double pixel_aspect) {
  // Written as a negation so that NaN, which fails every comparison, is caught too.
  if (!(pixel_aspect > 0) || !std::isfinite(pixel_aspect)) return {};
  // A narrow pixel (aspect below 1) means more pixels per unit across.
  auto x = static_cast<uint32_t>(std::lround(kAspectDenominator / pixel_aspect));
  auto y = static_cast<uint32_t>(kAspectDenominator);
  uint32_t g = std::gcd(x, y);
  if (g == 0) return {};
  return PngAspect{x / g, y / g};
}

void write_png(const std::filesystem::path& path, const platform::Frame& frame) {
  // The signs are tested before the casts, as a negative size would turn into a huge size_t. The
  // size must match exactly because the row loop indexes rgb without further checks.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgb.size() != size_t(frame.width) * size_t(frame.height)) {
    throw HostError("cannot write " + path.string() + ": no frame to write");
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw HostError("cannot create " + path.string());

  std::string why;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Reached when either structure could not be made; the destroy call accepts a null png.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw HostError("cannot write " + path.string() + ": out of memory");
  }
  // Built before setjmp(), so that a jump from a later libpng call does not pass over its
  // construction and the throw frees it.
  std::vector<uint8_t> row(size_t(frame.width) * 3);
  // Zero on the direct call; a libpng error comes back here with 1.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw HostError("cannot write " + path.string() + ": " + why);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  PngAspect aspect = png_aspect(frame.pixel_aspect);
  // The unit is unknown, so only the ratio of the two numbers has meaning.
  png_set_pHYs(png, info, aspect.x_pixels_per_unit, aspect.y_pixels_per_unit,
               PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    const uint32_t* src = &frame.rgb[size_t(y) * size_t(frame.width)];
    for (int x = 0; x < frame.width; ++x) {
      // A pixel of 0x123456 becomes the bytes 12, 34, 56 in hex; the top eight bits are ignored.
      row[size_t(x) * 3 + 0] = static_cast<uint8_t>(src[x] >> 16);
      row[size_t(x) * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[size_t(x) * 3 + 2] = static_cast<uint8_t>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // FileCloser ignores what fclose() returns, so buffered bytes are pushed out here, where a full
  // disk can still be reported.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    throw HostError("cannot write " + path.string());
  }
}

platform::Frame read_png(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw HostError("cannot open " + path.string());
  std::string why;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw HostError("cannot read " + path.string() + ": out of memory");
  }
  platform::Frame frame;
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw HostError("cannot read " + path.string() + ": " + why);
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // Whatever is stored, read 8-bit RGB(A).
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Must follow the conversions above and precede the queries below, which then describe the
  // converted rows.
  png_read_update_info(png, info);
  frame.width = static_cast<int>(png_get_image_width(png, info));
  frame.height = static_cast<int>(png_get_image_height(png, info));
  // 3, or 4 when there is alpha; the copy below steps by this count and leaves alpha out.
  size_t channels = png_get_channels(png, info);
  png_uint_32 x_ppu = 0, y_ppu = 0;
  int unit = 0;
  // Without a usable pHYs chunk the frame keeps its default aspect. Down over across undoes
  // png_aspect(): 4 and 5 give 1.25.
  if (png_get_pHYs(png, info, &x_ppu, &y_ppu, &unit) && x_ppu > 0 && y_ppu > 0) {
    frame.pixel_aspect = double(y_ppu) / double(x_ppu);
  }
  size_t row_bytes = png_get_rowbytes(png, info);
  pixels.resize(row_bytes * size_t(frame.height));
  rows.resize(size_t(frame.height));
  // These point into pixels, which must not be resized from here on.
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = &pixels[y * row_bytes];
  // Reads the whole picture at once, so interlaced files need no handling of passes here.
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  frame.rgb.resize(size_t(frame.width) * size_t(frame.height));
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < size_t(frame.width); ++x) {
      const uint8_t* p = rows[y] + x * channels;
      frame.rgb[y * size_t(frame.width) + x] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return frame;
}

}  // namespace zeb4::host
