/*
 * Packs emulated frames into 8-bit RGB PNG files and turns PNG files back into frames, with libpng
 * doing the coding. The public functions own the buffers and the libpng structures and hand them
 * to a helper that makes the failing calls behind setjmp(). A libpng error leaves its message in
 * the caller's string and jumps back into that helper, which returns false; the caller then frees
 * the structures and throws HostError. The pixel shape travels as the pHYs ratio, inverted on
 * writing and again on reading.
 */
#include "host/common/png_file.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>

#include "io/printable.h"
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

// The error pointer is the string given to png_create_write_struct() or png_create_read_struct().
// libpng requires that its error handler does not return, so the text is copied first and control
// then jumps to the setjmp() in write_rows or read_rows.
[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  *why = message;
  png_longjmp(png, 1);
}
// Without a handler of ours libpng would print its warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

PngAspect png_aspect(double pixel_aspect) {
  // Zero, negative, infinite and NaN aspects fall back to square pixels, 1:1.
  if (!(pixel_aspect > 0) || !std::isfinite(pixel_aspect)) return {};
  // A narrow pixel (aspect below 1) means more pixels per unit across.
  auto x = static_cast<uint32_t>(std::lround(kAspectDenominator / pixel_aspect));
  // y is fixed and x carries the aspect: 1.35 gives 74074:100000, which the divisor 2 reduces to
  // 37037:50000.
  auto y = static_cast<uint32_t>(kAspectDenominator);
  uint32_t g = std::gcd(x, y);
  if (g == 0) return {};
  return PngAspect{x / g, y / g};
}

namespace {

// The libpng calls sit in functions of their own that hold no C++ object
// across setjmp(): libpng reports errors by longjmp().
bool write_rows(png_structp png, png_infop info, std::FILE* file, const platform::Frame& frame,
                const std::vector<png_bytep>& rows) {
  // An error in the calls below resumes here with a nonzero value. The rows and the file belong to
  // write_png, so their destructors are not jumped over.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  PngAspect aspect = png_aspect(frame.pixel_aspect);
  png_set_pHYs(png, info, aspect.x_pixels_per_unit, aspect.y_pixels_per_unit,
               PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  return true;
}

// Lives in read_png, outside the frame that longjmp() leaves. `rows` points into `pixels`, so
// `pixels` must not be resized once the rows are set.
struct DecodedPng {
  png_uint_32 width = 0, height = 0;
  size_t channels = 0;
  double pixel_aspect = 1.0;
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
};

// Images larger than this are refused rather than allocated.
constexpr png_uint_32 kLargestSide = 16'384;
// Far more than any picture of that size compresses to.
constexpr uint64_t kLargestPngBytes = 1ull << 30;

bool read_rows(png_structp png, png_infop info, std::FILE* file, DecodedPng& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // Must precede png_read_info(), so that an oversized header fails there, before the pixel buffer
  // is sized from it.
  png_set_user_limits(png, kLargestSide, kLargestSide);
  png_read_info(png, info);
  // Whatever is stored, read 8-bit RGB(A).
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Brings `info` up to date with the conversions above; without it the channel count and row size
  // below would describe the stored format.
  png_read_update_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.channels = png_get_channels(png, info);
  png_uint_32 x_ppu = 0, y_ppu = 0;
  int unit = 0;
  // The inverse of png_aspect: 27:20 gives 20 / 27 = 0.7407. A missing chunk or a zero in it
  // leaves the aspect at 1.
  if (png_get_pHYs(png, info, &x_ppu, &y_ppu, &unit) && x_ppu > 0 && y_ppu > 0) {
    out.pixel_aspect = double(y_ppu) / double(x_ppu);
  }
  size_t row_bytes = png_get_rowbytes(png, info);
  out.pixels.resize(row_bytes * out.height);
  out.rows.resize(out.height);
  for (size_t y = 0; y < out.rows.size(); ++y) out.rows[y] = &out.pixels[y * row_bytes];
  png_read_image(png, out.rows.data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

void write_png(io::OutputFile& file, const platform::Frame& frame) {
  const std::string shown = io::printable_name(file.path().string());
  // The row table below is laid out from width and height, so they must agree with the pixel
  // count: 720x400 needs 288,000 entries.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgb.size() != size_t(frame.width) * size_t(frame.height)) {
    throw HostError("cannot write " + shown + ": no frame to write");
  }
  std::vector<uint8_t> pixels(frame.rgb.size() * 3);
  for (size_t i = 0; i < frame.rgb.size(); ++i) {
    // A pixel is 0xRRGGBB in one word; PNG wants the bytes in the order red, green, blue.
    pixels[i * 3 + 0] = static_cast<uint8_t>(frame.rgb[i] >> 16);
    pixels[i * 3 + 1] = static_cast<uint8_t>(frame.rgb[i] >> 8);
    pixels[i * 3 + 2] = static_cast<uint8_t>(frame.rgb[i]);
  }
  std::vector<png_bytep> rows(size_t(frame.height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = &pixels[y * size_t(frame.width) * 3];

  try {
    // Declared before the libpng structure because the error handler writes to it through a stored
    // pointer.
    std::string why;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
      png_destroy_write_struct(&png, nullptr);
      throw HostError("cannot write " + shown + ": out of memory");
    }
    bool written = write_rows(png, info, file.stream(), frame, rows);
    // Freed before the check, so that the failure path releases the structures too.
    png_destroy_write_struct(&png, &info);
    if (!written) throw HostError("cannot write " + shown + ": " + why);
    file.finish_writing();
  } catch (const io::FileError& e) {
    throw HostError(std::string("cannot write ") + e.what());
  }
}

void write_png(const std::filesystem::path& path, const platform::Frame& frame,
               const io::OutputRules& rules) {
  try {
    io::OutputFile file(path, rules);
    write_png(file, frame);
    // Reached only when the whole picture was written; an exception above skips it.
    file.commit();
  } catch (const io::FileError& e) {
    throw HostError(std::string("cannot write ") + e.what());
  }
}

platform::Frame read_png(const std::filesystem::path& path) {
  const std::string shown = io::printable_name(path.string());
  std::vector<uint8_t> bytes;
  try {
    bytes = io::read_regular_file(
        path, kLargestPngBytes,
        "a picture is at most " + std::to_string(kLargestPngBytes) + " bytes");
  } catch (const io::FileError& e) {
    throw HostError(std::string("cannot read ") + e.what());
  }
  // The stream reads `bytes` in place, so `bytes` is declared first and destroyed after it.
  File file(bytes.empty() ? nullptr : ::fmemopen(bytes.data(), bytes.size(), "rb"));
  if (!file) throw HostError("cannot read " + shown + ": the file is empty");
  std::string why;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw HostError("cannot read " + shown + ": out of memory");
  }
  DecodedPng decoded;
  bool read = read_rows(png, info, file.get(), decoded);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) throw HostError("cannot read " + shown + ": " + why);

  platform::Frame frame;
  frame.width = static_cast<int>(decoded.width);
  frame.height = static_cast<int>(decoded.height);
  frame.pixel_aspect = decoded.pixel_aspect;
  frame.rgb.resize(size_t(decoded.width) * decoded.height);
  for (size_t y = 0; y < decoded.rows.size(); ++y) {
    for (size_t x = 0; x < decoded.width; ++x) {
      // The step is 3 bytes for RGB and 4 for RGBA; the alpha byte is passed over.
      const uint8_t* p = decoded.rows[y] + x * decoded.channels;
      frame.rgb[y * decoded.width + x] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
  return frame;
}

}  // namespace zeb4::host
