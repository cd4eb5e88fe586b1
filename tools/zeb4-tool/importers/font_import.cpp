/*
 * Converts PSF console fonts, plain or gzip-compressed, into the fixed font of 256 cells of 16
 * rows, and writes such a font back as PSF. import_font unpacks the source, has read_psf check the
 * header and map each code page 437 code to a glyph, and then fills the cells in passes: the
 * font's own glyphs, block elements and shades, and finally the codes still lacking. The last pass
 * uses lines measured from cells the first one filled, so the order matters. import_font_item adds
 * an optional offset file and a note on what was drawn.
 */
#include "zeb4-tool/importers/font_import.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>

#include "control/catalogue.h"
#include "io/printable.h"
#include "platform/vga_render.h"
#include "shared/box_drawing.h"
#include "zeb4-tool/common/cp437.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/importers/text_cells.h"

namespace zeb4::tool {

namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t kPsf1HeaderBytes = 4;
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr uint8_t kPsf1ModeHasTable = 0x02;
constexpr uint8_t kPsf1ModeHasSequences = 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1StartSequence = 0xFFFE;
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2StartSequence = 0xFE;
constexpr size_t kPsf2HeaderBytes = 32;
constexpr int kGlyphWidth = 8;
constexpr int kMinGlyphRows = 8;
constexpr int kCodes = 256;
constexpr uint64_t kLargestOffsetFileBytes = 64;
// Limits the unpacked size separately from the source file's size, because a small gzip file can
// expand enormously.
constexpr size_t kMaxInflatedBytes = 8u << 20;  // far more than any console font

// Block elements and shades: code, then the byte of even and of odd cell rows
// in the upper half and in the lower half.
struct GeometricGlyph {
  uint8_t code;
  uint8_t upper_even, upper_odd, lower_even, lower_odd;
};
// One byte is one row of 8 pixels, with the leftmost pixel in the top bit, so F0h fills the left
// half. A code listed here is handled by its own pass in import_font and is not marked as lacking.
constexpr GeometricGlyph kGeometricGlyphs[] = {
    {0xB0, 0x22, 0x88, 0x22, 0x88},  // light shade
    {0xB1, 0x55, 0xAA, 0x55, 0xAA},  // medium shade
    {0xB2, 0xDD, 0x77, 0xDD, 0x77},  // dark shade
    {0xDB, 0xFF, 0xFF, 0xFF, 0xFF},  // full block
    {0xDC, 0x00, 0x00, 0xFF, 0xFF},  // lower half block
    {0xDD, 0xF0, 0xF0, 0xF0, 0xF0},  // left half block
    {0xDE, 0x0F, 0x0F, 0x0F, 0x0F},  // right half block
    {0xDF, 0xFF, 0xFF, 0x00, 0x00},  // upper half block
};

bool starts_with(ByteView bytes, const uint8_t* magic, size_t size) {
  return bytes.size() >= size && std::equal(magic, magic + size, bytes.begin());
}

// Every member of a gzip file, one after another (gzip -c a b > c is one
// file), and never more than kMaxInflatedBytes.
Bytes inflate_gzip(ByteView compressed) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib accept the gzip wrapper only, not zlib or raw deflate
  // data.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw ImportError("zlib could not start");
  Bytes out;
  std::array<uint8_t, 16384> chunk{};
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  bool too_large = false;
  for (;;) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
    // Checked after each chunk, so out passes the limit by at most one chunk before the loop
    // stops.
    if (out.size() > kMaxInflatedBytes) {
      too_large = true;
      break;
    }
    if (status == Z_STREAM_END) {
      // The end of a member with input left over means that another member follows. Resetting
      // keeps next_in and avail_in, so inflate carries on at the next header, and bytes that are
      // no gzip header end up as damaged data.
      if (stream.avail_in == 0) break;
      if (inflateReset(&stream) != Z_OK) break;  // the next member
      status = Z_OK;
      continue;
    }
    if (status != Z_OK) break;
  }
  inflateEnd(&stream);
  if (too_large) {
    throw ImportError("the gzip data inflates to more than " + std::to_string(kMaxInflatedBytes) +
                      " bytes, larger than any console font");
  }
  // When the input runs out in the middle of a member, inflate can make no progress and returns
  // Z_BUF_ERROR, which is reported as truncation and not as damage.
  if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0)) {
    throw ImportError("truncated gzip data");
  }
  if (status != Z_STREAM_END) throw ImportError("damaged gzip data");
  return out;
}

// What read_psf learns about a font: where the glyphs lie, their size, and the glyph for each
// code. It holds offsets and no pixels, so it is useful only together with the same unpacked bytes
// it was read from.
struct Psf {
  size_t glyph_offset = 0;
  size_t glyph_count = 0;
  size_t glyph_bytes = 0;
  int rows = 0;
  int width = 0;
  // The code page 437 code's glyph index, from the Unicode table if any.
  std::array<std::optional<size_t>, kCodes> glyph_of{};
  bool has_table = false;
};

void map_character(Psf& psf, char32_t character, size_t glyph) {
  if (const auto code = unicode_to_cp437(character)) {
    // The first glyph to claim a code keeps it, so a later glyph listing the same character
    // changes nothing. Characters outside code page 437 are ignored.
    if (!psf.glyph_of[*code]) psf.glyph_of[*code] = glyph;
  }
  // The blank code 00h has no character of its own; a font's space fills it.
}

// Reads one list of 16-bit characters per glyph, each closed by FFFFh. Whatever follows FFFEh
// belongs to combining sequences and is skipped up to the separator, because a sequence does not
// stand for a single code.
void read_psf1_table(ByteView bytes, size_t at, Psf& psf) {
  for (size_t glyph = 0; glyph < psf.glyph_count; ++glyph) {
    bool in_sequence = false;
    while (true) {
      if (at + 2 > bytes.size()) throw ImportError("the Unicode table ends early");
      const uint16_t value = read_le16(bytes, at);
      at += 2;
      if (value == kPsf1Separator) break;
      if (value == kPsf1StartSequence) in_sequence = true;
      if (!in_sequence) map_character(psf, value, glyph);
    }
  }
}

// Does the same for PSF 2, whose lists hold UTF-8. The marker bytes FFh and FEh never occur in
// UTF-8, so they can be tested before decoding.
void read_psf2_table(ByteView bytes, size_t at, Psf& psf) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (size_t glyph = 0; glyph < psf.glyph_count; ++glyph) {
    bool in_sequence = false;
    while (true) {
      if (at >= bytes.size()) throw ImportError("the Unicode table ends early");
      const uint8_t byte = bytes[at];
      if (byte == kPsf2Separator) {
        ++at;
        break;
      }
      if (byte == kPsf2StartSequence) {
        in_sequence = true;
        ++at;
        continue;
      }
      // This branch has no step of its own, so the loop relies on decode_utf8 to move at past the
      // character.
      const auto character = decode_utf8(text, at);
      if (!character) throw ImportError("the Unicode table is not valid UTF-8");
      if (!in_sequence) map_character(psf, *character, glyph);
    }
  }
}

// Reads either header into one Psf, then applies the same checks to both versions before a glyph
// or table is touched. On return, each mapped glyph from a table lies inside the file, and the
// width is 8 with 8 to 16 rows.
Psf read_psf(ByteView bytes) {
  Psf psf;
  if (starts_with(bytes, kPsf1Magic, 2)) {
    if (bytes.size() < kPsf1HeaderBytes) throw ImportError("truncated PSF header");
    const uint8_t mode = bytes[2];
    psf.rows = bytes[3];
    psf.width = kGlyphWidth;
    psf.glyph_count = mode & kPsf1Mode512 ? 512 : 256;
    psf.glyph_bytes = static_cast<size_t>(psf.rows);
    psf.glyph_offset = kPsf1HeaderBytes;
    psf.has_table = (mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences)) != 0;
  } else if (starts_with(bytes, kPsf2Magic, 4)) {
    if (bytes.size() < kPsf2HeaderBytes) throw ImportError("truncated PSF header");
    psf.glyph_offset = read_le32(bytes, 8);
    psf.has_table = (read_le32(bytes, 12) & kPsf2HasTable) != 0;
    psf.glyph_count = read_le32(bytes, 16);
    psf.glyph_bytes = read_le32(bytes, 20);
    // The cap keeps the cast to int from turning negative: FFFFFFFFh becomes 65,536, which the
    // range check below refuses with a sensible number.
    psf.rows = static_cast<int>(std::min<uint32_t>(read_le32(bytes, 24), 1u << 16));
    psf.width = static_cast<int>(std::min<uint32_t>(read_le32(bytes, 28), 1u << 16));
    if (psf.glyph_offset < kPsf2HeaderBytes) throw ImportError("damaged PSF header");
  } else {
    throw ImportError("not a PSF font (PSF 1 or 2, optionally gzip-compressed)");
  }
  if (psf.width != kGlyphWidth) {
    throw ImportError("glyphs are " + std::to_string(psf.width) + " pixels wide, they must be 8");
  }
  if (psf.rows < kMinGlyphRows || psf.rows > kCellRows) {
    throw ImportError("glyphs are " + std::to_string(psf.rows) +
                      " rows high, they must be 8 to 16");
  }
  // A glyph 8 pixels wide takes one byte per row. Together with the row check this also makes
  // glyph_bytes nonzero for the division below.
  if (psf.glyph_bytes != static_cast<size_t>(psf.rows)) throw ImportError("damaged PSF header");
  // Dividing the space left avoids a product that could overflow. With 256 glyphs of 16 bytes at
  // offset 4, a file of 4,100 bytes just fits: (4,100 - 4) / 16 = 256. The offset is tested first
  // so that the subtraction cannot wrap.
  if (psf.glyph_offset > bytes.size() ||
      psf.glyph_count > (bytes.size() - psf.glyph_offset) / psf.glyph_bytes) {
    throw ImportError("truncated: the glyphs run past the end of the file");
  }
  const size_t table = psf.glyph_offset + psf.glyph_count * psf.glyph_bytes;
  if (psf.has_table) {
    if (starts_with(bytes, kPsf1Magic, 2)) {
      read_psf1_table(bytes, table, psf);
    } else {
      read_psf2_table(bytes, table, psf);
    }
    if (!psf.glyph_of[0]) psf.glyph_of[0] = psf.glyph_of[' '];
  } else {
    if (psf.glyph_count < kCodes) {
      throw ImportError("the font has " + std::to_string(psf.glyph_count) +
                        " glyphs and no Unicode table; 256 are needed");
    }
    // Without a table the glyphs are taken to be in code page 437 order; a font of 512 glyphs uses
    // its first 256.
    for (size_t code = 0; code < kCodes; ++code) psf.glyph_of[code] = code;
  }
  return psf;
}

}  // namespace

namespace {

bool is_geometric(size_t code) {
  return std::any_of(std::begin(kGeometricGlyphs), std::end(kGeometricGlyphs),
                     [&](const GeometricGlyph& g) { return g.code == code; });
}

// A font's own block element or shade is kept when its glyphs cover the
// whole cell; one the font lacks, or one of a font shorter than the cell, is
// drawn over the cell, so that block letters and shaded areas join from row
// to row.
bool keeps_own_geometric(const Psf& psf, size_t code, int top_row) {
  return psf.glyph_of[code] && top_row == 0 && psf.rows == kCellRows;
}

void draw_geometric(const GeometricGlyph& glyph, uint8_t* cell) {
  for (int row = 0; row < kCellRows; ++row) {
    const bool upper = row < kCellRows / 2, even = row % 2 == 0;
    cell[row] = upper ? (even ? glyph.upper_even : glyph.upper_odd)
                      : (even ? glyph.lower_even : glyph.lower_odd);
  }
}

}  // namespace

// Builds the whole font from one source, placing the glyphs' first row at top_row of the cell. The
// result also counts the glyphs that were drawn or taken from the adapter's font, which
// import_font_item puts in its note.
FontImport import_font(ByteView source, int top_row) {
  Bytes inflated;
  if (source.size() >= 2 && source[0] == 0x1F && source[1] == 0x8B) {
    inflated = inflate_gzip(source);
    // From here on source views the unpacked data, so inflated has to live until the last glyph is
    // copied; that is why it is declared outside the block.
    source = inflated;
  }
  const Psf psf = read_psf(source);
  // 14 rows from row 2 end exactly at 16 and fit; from row 3 they would need 17.
  if (top_row < 0 || top_row + psf.rows > kCellRows) {
    throw ImportError("glyphs of " + std::to_string(psf.rows) + " rows from row " +
                      std::to_string(top_row) + " do not fit the 16-row cell");
  }
  FontImport font;
  font.bytes.assign(control::kFontBytes, 0);
  font.glyph_rows = psf.rows;
  const auto cell_of = [&](size_t code) { return font.bytes.data() + code * kCellRows; };
  const auto stand_in = box_drawing::stand_ins([&](unsigned code) { return psf.glyph_of[code]; });
  std::array<bool, kCodes> lacking{};
  for (size_t code = 0; code < kCodes; ++code) {
    if (is_geometric(code)) continue;
    // A box-drawing code that merely borrows another glyph counts as lacking too, so the last pass
    // can draw it properly.
    if (!psf.glyph_of[code] || stand_in[code]) {
      lacking[code] = true;
      continue;
    }
    const size_t from = psf.glyph_offset + *psf.glyph_of[code] * psf.glyph_bytes;
    auto* cell = cell_of(code);
    std::copy_n(source.begin() + static_cast<ptrdiff_t>(from), psf.rows, cell + top_row);
    // With 14 rows from row 1, row 0 repeats row 1 and row 15 repeats row 14.
    if (box_drawing::is_box_drawing(static_cast<unsigned>(code))) {
      // Box-drawing lines run to the cell's edges, as on the adapter's own
      // fonts, so that frames stay unbroken with glyphs shorter than the cell.
      std::fill(cell, cell + top_row, cell[top_row]);
      std::fill(cell + top_row + psf.rows, cell + kCellRows, cell[top_row + psf.rows - 1]);
    }
  }
  for (const auto& glyph : kGeometricGlyphs) {
    if (keeps_own_geometric(psf, glyph.code, top_row)) {
      const size_t from = psf.glyph_offset + *psf.glyph_of[glyph.code] * psf.glyph_bytes;
      std::copy_n(source.begin() + static_cast<ptrdiff_t>(from), kCellRows, cell_of(glyph.code));
      continue;
    }
    // A font of fewer than 16 rows gets all its block elements and shades this way, even those it
    // has itself.
    draw_geometric(glyph, cell_of(glyph.code));
    ++font.drawn;
  }
  // Box-drawing codes the font lacks or only stands in for (═ as ─) are
  // drawn with the font's own line positions, when its lines are clean.
  const auto own = [&](uint8_t code) { return lacking[code] ? nullptr : cell_of(code); };
  // The horizontal and vertical line cells must both come from the font, since they supply the
  // positions for everything else; the double lines are optional and passed as null when lacking.
  // No lines means that the adapter's glyphs are used instead.
  const auto lines = lacking[box_drawing::kHorizontal] || lacking[box_drawing::kVertical]
                         ? std::nullopt
                         : box_drawing::find_lines(cell_of(box_drawing::kHorizontal),
                                                   cell_of(box_drawing::kVertical),
                                                   own(box_drawing::kDoubleHorizontal),
                                                   own(box_drawing::kDoubleVertical), kCellRows);
  for (size_t code = 0; code < kCodes; ++code) {
    // The two spaces are meant to look empty, so their cells keep the zeros from the start and are
    // not counted.
    if (!lacking[code] || code == kSpace || code == kNoBreakSpace) continue;
    if (lines && box_drawing::is_box_drawing(static_cast<unsigned>(code))) {
      const auto glyph = box_drawing::draw(static_cast<unsigned>(code), *lines, kCellRows);
      std::copy(glyph.begin(), glyph.end(), cell_of(code));
      ++font.drawn;
      continue;
    }
    // The adapter's own glyph, so that no code shows blank.
    std::copy_n(platform::rom_font_8x16().begin() + static_cast<ptrdiff_t>(code * kCellRows),
                kCellRows, cell_of(code));
    ++font.from_adapter;
  }
  return font;
}

// Trims spaces at both ends and line ends at the back, then requires the rest to be a single
// number. "3" with a line feed gives 3, while "1 2", "+3", 16 and an empty text are refused.
int parse_font_offset(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
      value >= kCellRows) {
    throw ImportError("the offset must be one number from 0 to 15");
  }
  return value;
}

// Writes a PSF 1 header of 4 bytes followed by the cells as they are. The font must hold at least
// kFontBytes, as its length is not checked here.
Bytes export_font(ByteView font) {
  Bytes out(kPsf1HeaderBytes + control::kFontBytes, 0);
  out[0] = kPsf1Magic[0];
  out[1] = kPsf1Magic[1];
  out[3] = kCellRows;  // mode 0: 256 glyphs, no Unicode table
  std::copy_n(font.begin(), control::kFontBytes, out.begin() + kPsf1HeaderBytes);
  return out;
}

// Looks for an .offset file under the item's name and uses row 0 when there is none. An offset
// file that exists but cannot be read or parsed stops the import instead of falling back to 0.
ImportedItem import_font_item(const ImportSource& source) {
  int top_row = 0;  // the cell row of the glyphs' top row
  if (const auto offset = find_source(source.folders, source.row.name, {".offset"})) {
    Bytes text;
    try {
      text = read_file(*offset, kLargestOffsetFileBytes, "an offset file holds one number");
    } catch (const ImportError& e) {
      throw NamedImportError(e.what());
    }
    try {
      top_row = parse_font_offset(
          std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    } catch (const ImportError& e) {
      // The parser knows only the text, so the file's name is added here. NamedImportError marks
      // the message as already naming its file, which here is the offset file and not the font.
      throw NamedImportError(io::printable_name(offset->string()) + ": " + e.what());
    }
  }
  FontImport font = import_font(source.bytes, top_row);
  ImportedItem item{
      std::move(font.bytes), 0,
      "8x" + std::to_string(font.glyph_rows) + " glyphs from row " + std::to_string(top_row)};
  if (font.drawn > 0)
    item.note += ", " + std::to_string(font.drawn) + " block and box glyphs drawn";
  if (font.from_adapter > 0)
    item.note += ", " + std::to_string(font.from_adapter) + " glyphs from the adapter's font";
  return item;
}

std::vector<ExtractedPart> extract_font(ByteView font) {
  std::vector<ExtractedPart> files;
  files.push_back({".psf", export_font(font)});
  return files;
}

// Counts the glyphs with at least one pixel set. Blank cells such as the space do not count, so a
// complete font can show fewer than 256.
std::string describe_font(ByteView font) {
  int drawn = 0;
  for (size_t glyph = 0; glyph < kCodes; ++glyph) {
    bool any = false;
    for (size_t r = 0; r < kCellRows; ++r) any |= font[glyph * kCellRows + r] != 0;
    drawn += any;
  }
  return std::to_string(drawn) + " of 256 glyphs drawn";
}

}  // namespace zeb4::tool
