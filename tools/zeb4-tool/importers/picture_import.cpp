/*
 * Converts a 640x480 PNG into one palette index per pixel followed by 768 bytes of 6-bit colour,
 * and such a block back into an indexed PNG. On import libpng reads from memory; indexed pictures
 * keep their indexes, others are expanded to RGBA and reduced by libimagequant, and both paths
 * meet where the palette is scaled to 6 bits. Errors inside libpng jump back to a setjmp in decode
 * or export_picture and reach the caller as ImportError. The remaining functions fit the
 * conversions to the importer table and describe or check a stored block.
 */
#include "zeb4-tool/importers/picture_import.h"

#include <dlfcn.h>
#include <libimagequant.h>
#include <png.h>

#include <algorithm>
#include <bitset>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/catalogue.h"

namespace zeb4::tool {

namespace {

constexpr size_t kPixels = size_t{kPictureWidth} * kPictureHeight;
constexpr int kPaletteEntries = 256;
constexpr uint8_t kMaxDacValue = 63;
constexpr float kFullDithering = 1.0f;

// libpng hands this one object to both read_bytes and on_error. `at` never passes the end of
// `source`, which keeps the subtraction in read_bytes from wrapping.
struct Reader {
  ByteView source;
  size_t at = 0;
  char message[200] = {};
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  // png_error does not return: it ends in on_error, which jumps to the setjmp in decode, so the
  // copy below never runs with too few bytes left.
  if (count > reader->source.size() - reader->at) png_error(png, "the file ends early");
  std::memcpy(out, reader->source.data() + reader->at, count);
  reader->at += count;
}

void on_error(png_structp png, png_const_charp message) {
  auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
  // Texts over 199 characters are cut. import_picture reads this copy after the libpng structures
  // are gone. The jump must follow, since libpng does not allow an error handler to return.
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}
// With no handler at all, libpng would print its warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

// import_picture gives both buffers their full size before decoding. Pixels has room for RGBA, so
// an indexed picture fills only the first quarter.
struct Decoded {
  bool indexed = false;
  Bytes pixels;   // indexes, or RGBA when not indexed
  Bytes palette;  // 768 bytes of 8-bit colour when indexed
};

// libpng reports errors by longjmp; only plain buffers that outlive it are
// touched between setjmp and the end of the read.
bool decode(Reader& reader, Decoded& out, std::vector<png_bytep>& rows, int& width, int& height) {
  // A true result does not promise pixels: on a wrong size the buffers are untouched, so the
  // caller must compare width and height before using them.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A png_error further down returns here with setjmp giving non-zero, so this one block frees the
  // structures for all of those failures.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, read_bytes);
  png_read_info(png, info);
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  if (width != kPictureWidth || height != kPictureHeight) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;  // the caller names the size
  }
  const int colour_type = png_get_color_type(png, info);
  out.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (out.indexed) {
    // Indexes of 1, 2 or 4 bits are unpacked to a byte each with their values unchanged, so they
    // still match the palette.
    png_set_packing(png);
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    // A palette with fewer than 256 colours leaves the other entries at the zeros import_picture
    // put there, which is black.
    for (int i = 0; i < entries && i < kPaletteEntries; ++i) {
      out.palette[static_cast<size_t>(i) * 3] = palette[i].red;
      out.palette[static_cast<size_t>(i) * 3 + 1] = palette[i].green;
      out.palette[static_cast<size_t>(i) * 3 + 2] = palette[i].blue;
    }
  } else {
    // Every other format becomes 8-bit RGBA: low-depth grey is widened, a tRNS chunk turns into
    // alpha, 16-bit samples lose their low byte and grey is copied to three channels. Pictures
    // still without alpha are made opaque with 0xFF.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  // Has to come before png_read_update_info, so that png_read_image makes all the passes of an
  // interlaced file.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t channels = out.indexed ? 1 : 4;
  // The row pointers below stand 640 bytes apart for indexes and 2,560 for RGBA. With longer rows
  // libpng would write past the end of the buffer.
  if (png_get_rowbytes(png, info) != size_t{kPictureWidth} * channels)
    png_error(png, "unexpected row layout");
  for (int y = 0; y < kPictureHeight; ++y) {
    rows[y] = out.pixels.data() + static_cast<size_t>(y) * kPictureWidth * channels;
  }
  png_read_image(png, rows.data());
  // Reads on to the closing chunk, so a file cut off after its image data still counts as damaged.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// One overload for each libimagequant handle lets a single deleter type serve all three
// unique_ptrs.
struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// libimagequant runs its loops on OpenMP threads, whose spinning costs far
// more than it saves on one 640x480 picture (25 times the CPU time, 3 times
// the wall time here); the builder runs the pictures in parallel instead. The
// setting is per thread, so every quantising thread makes it; libgomp is
// looked up rather than linked because it comes only with libimagequant.
void quantise_on_this_thread_only() {
  using SetThreads = void (*)(int);
  // Looked up on the first call only. If no loaded library has the symbol the pointer is null and
  // the thread count stays as it is.
  static const auto set_threads =
      reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  if (set_threads) set_threads(1);
}

// Expects a zeroed palette of 768 bytes: the library may settle on fewer than 256 colours, and the
// entries behind them are left as passed in.
void quantise(const Bytes& rgba, Bytes& indexes, Bytes& palette) {
  quantise_on_this_thread_only();
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  liq_set_max_colors(attr.get(), kPaletteEntries);
  // The image refers to rgba without copying it, so that buffer must outlive it. A gamma of 0
  // selects the library's default.
  std::unique_ptr<liq_image, LiqDeleter> image(
      liq_image_create_rgba(attr.get(), rgba.data(), kPictureWidth, kPictureHeight, 0));
  liq_result* raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) {
    throw ImportError("the colours could not be reduced to 256");
  }
  std::unique_ptr<liq_result, LiqDeleter> result(raw);
  liq_set_dithering_level(result.get(), kFullDithering);
  if (liq_write_remapped_image(result.get(), image.get(), indexes.data(), indexes.size()) !=
      LIQ_OK) {
    throw ImportError("the colours could not be reduced to 256");
  }
  // Fetched after the remapping because that step can still adjust the palette.
  const liq_palette* colours = liq_get_palette(result.get());
  for (unsigned i = 0; i < colours->count; ++i) {
    palette[i * 3] = colours->entries[i].r;
    palette[i * 3 + 1] = colours->entries[i].g;
    palette[i * 3 + 2] = colours->entries[i].b;
  }
}

// The RGBA colours a true-colour picture uses.
size_t distinct_colours(const Bytes& rgba) {
  // Packs each pixel into one integer, so 1, 2, 3, 255 becomes 0x010203FF, then sorts to bring
  // equal values together for std::unique. Pixels that differ only in alpha count as different
  // colours.
  std::vector<uint32_t> colours(rgba.size() / 4);
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = uint32_t(rgba[i * 4]) << 24 | uint32_t(rgba[i * 4 + 1]) << 16 |
                 uint32_t(rgba[i * 4 + 2]) << 8 | rgba[i * 4 + 3];
  }
  std::sort(colours.begin(), colours.end());
  return size_t(std::unique(colours.begin(), colours.end()) - colours.begin());
}

struct Writer {
  Bytes out;
};
void write_bytes(png_structp png, png_bytep data, png_size_t count) {
  auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
  writer->out.insert(writer->out.end(), data, data + count);
}
// libpng needs a flush function of ours here: given null it would fall back to its own, which
// treats the Writer as a FILE.
void flush_nothing(png_structp) {}

}  // namespace

Bytes import_picture(ByteView png, std::string* note) {
  Reader reader{png};
  Decoded decoded;
  decoded.pixels.assign(kPixels * 4, 0);
  decoded.palette.assign(size_t{kPaletteEntries} * 3, 0);
  int width = 0, height = 0;
  // The length test comes first because png_sig_cmp reads eight bytes. The reader does not
  // advance, so libpng still finds the signature at the start.
  if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) throw ImportError("not a PNG file");
  // Allocated before libpng runs, so that its longjmp leaks nothing.
  std::vector<png_bytep> rows(kPictureHeight);
  if (!decode(reader, decoded, rows, width, height)) {
    throw ImportError(std::string("damaged PNG: ") + reader.message);
  }
  if (width != kPictureWidth || height != kPictureHeight) {
    throw ImportError("the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                      ", it must be 640x480");
  }
  Bytes out(kPixels + control::kPaletteBytes, 0);
  Bytes palette(size_t{kPaletteEntries} * 3, 0);
  if (decoded.indexed) {
    std::copy_n(decoded.pixels.begin(), kPixels, out.begin());
    palette = decoded.palette;
    if (note) *note = "640x480, its own palette as 6-bit DAC values";
  } else {
    Bytes indexes(kPixels);
    quantise(decoded.pixels, indexes, palette);
    std::copy(indexes.begin(), indexes.end(), out.begin());
    if (note) {
      *note = "640x480 of " + std::to_string(distinct_colours(decoded.pixels)) +
              " colours, reduced to a palette of 256 by libimagequant with full "
              "dithering, as 6-bit DAC values";
    }
  }
  // Rounding example: 128 gives (128 * 63 + 127) / 255 = 32. Exporting 32 gives 130, and importing
  // 130 gives 32 again.
  for (size_t i = 0; i < palette.size(); ++i) out[kPixels + i] = to_dac(palette[i]);
  return out;
}

// The input must hold all 307,200 indexes and the 768 palette bytes behind them. All 256 palette
// entries are written, whether or not a pixel uses them.
Bytes export_picture(ByteView picture_and_palette) {
  Writer writer;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw ImportError("the PNG could not be written");
  }
  png_set_write_fn(png, &writer, write_bytes, flush_nothing);
  png_set_IHDR(png, info, kPictureWidth, kPictureHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kPaletteEntries];
  for (size_t i = 0; i < kPaletteEntries; ++i) {
    palette[i].red = from_dac(picture_and_palette[kPixels + i * 3]);
    palette[i].green = from_dac(picture_and_palette[kPixels + i * 3 + 1]);
    palette[i].blue = from_dac(picture_and_palette[kPixels + i * 3 + 2]);
  }
  png_set_PLTE(png, info, palette, kPaletteEntries);
  png_write_info(png, info);
  for (int y = 0; y < kPictureHeight; ++y) {
    png_write_row(png, picture_and_palette.data() + static_cast<size_t>(y) * kPictureWidth);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A member is not moved implicitly on return, so without std::move the whole PNG would be
  // copied.
  return std::move(writer.out);
}

ImportedItem import_picture_item(const ImportSource& source) {
  ImportedItem item;
  item.bytes = import_picture(source.bytes, &item.note);
  return item;
}

std::vector<ExtractedPart> extract_picture(ByteView picture_and_palette) {
  std::vector<ExtractedPart> files;
  files.push_back({".png", export_picture(picture_and_palette)});
  return files;
}

// Counts the distinct indexes in use, so two entries of the same colour count as two.
std::string describe_picture(ByteView picture_and_palette) {
  std::bitset<kPaletteEntries> colours;
  for (size_t i = 0; i < control::kPictureBytes; ++i) colours.set(picture_and_palette[i]);
  return std::to_string(colours.count()) + " colours";
}

// Reports the first bad value and the total. Three bytes make an entry, so a first bad byte at
// offset 7 names entry 2. An empty result means every value fits in 6 bits.
std::vector<std::string> check_picture(const control::CatalogueRow&, ByteView picture_and_palette) {
  const ByteView palette = picture_and_palette.subspan(control::kPictureBytes);
  size_t bad = 0;
  size_t first = 0;
  for (size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] > kMaxDacValue) {
      if (bad++ == 0) first = i;
    }
  }
  if (bad == 0) return {};
  return {"palette entry " + std::to_string(first / 3) + " has value " +
          std::to_string(palette[first]) + ", above 63 (" + std::to_string(bad) +
          " values in all)"};
}

}  // namespace zeb4::tool
