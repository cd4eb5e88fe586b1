// The picture importer: a 640x480 PNG as 307,200 palette indexes followed by
// the 768-byte palette of 6-bit DAC values. Pure functions of their input.
#pragma once

#include <string>

#include "zeb4-tool/common/bytes.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

// Indexed images keep their indexes and palette; others are quantised to 256
// colours with dithering. 8-bit colour becomes 6-bit as round(v * 63 / 255).
// Throws ImportError for a damaged PNG or one of another size. `note`, when
// given, says how the colours came into the palette.
Bytes import_picture(ByteView png, std::string* note = nullptr);

// The container's picture and palette as an indexed PNG; 6-bit colour becomes
// 8-bit as v << 2 | v >> 4, which import_picture turns back into v.
Bytes export_picture(ByteView picture_and_palette);

// 8-bit colour component to the DAC's 6 bits, rounded.
constexpr uint8_t to_dac(uint8_t v) {
  return static_cast<uint8_t>((v * 63 + 127) / 255);
}
constexpr uint8_t from_dac(uint8_t v) {
  return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4);
}

// The picture row of the importer table.
ImportedItem import_picture_item(const ImportSource& source);
std::vector<ExtractedPart> extract_picture(ByteView picture_and_palette);
std::string describe_picture(ByteView picture_and_palette);
std::vector<std::string> check_picture(const control::CatalogueRow& row,
                                       ByteView picture_and_palette);

}  // namespace zeb4::tool
