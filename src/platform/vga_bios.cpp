// The video BIOS (INT 10h): mode sets, the cursor, teletype output, font
// loads and the VBE functions for mode 101h.
#include <cstring>

#include "platform/machine.h"
#include "platform/vga.h"
#include "platform/vga_render.h"
#include "platform/vga_state.h"

namespace zeb4::platform {
namespace {

// BIOS data area fields the video BIOS keeps.
constexpr uint32_t kBdaVideoMode = 0x449;
constexpr uint32_t kBdaColumns = 0x44a;
constexpr uint32_t kBdaCursorPositions = 0x450;  // (column, row) for pages 0-7
constexpr uint32_t kBdaCursorShape = 0x460;      // end, start
constexpr uint32_t kBdaRows = 0x484;             // rows - 1
constexpr uint32_t kBdaCharHeight = 0x485;

constexpr uint8_t kTextMode = 0x03;
constexpr uint8_t kModeNumberMask = 0x7f;
constexpr uint8_t kModeKeepMemory = 0x80;  // in the mode number: leave video memory as it is
constexpr uint8_t kDefaultCursorStart = 0x0d;
constexpr uint8_t kDefaultCursorEnd = 0x0e;
constexpr uint8_t kCursorStartBits = 0x3f;
constexpr uint8_t kCursorEndBits = 0x1f;
constexpr int kPages = 8;
constexpr uint8_t kRomGlyphRows16 = 16;
constexpr uint8_t kRomGlyphRows14 = 14;

constexpr uint16_t kVbeModeNumberMask = 0x3fff;
constexpr uint16_t kVbeKeepMemory = 0x8000;
constexpr uint16_t kVbeLinearFrameBuffer = 0x4000;

constexpr uint8_t kBell = 0x07, kBackspace = 0x08, kLineFeed = 0x0a, kCarriageReturn = 0x0d;

}  // namespace

// Rebuilds the text state from the mode 3 defaults; a request for another mode returns with
// nothing changed.
void Vga::set_mode(uint8_t mode) {
  State& s = *state_;
  if ((mode & kModeNumberMask) != kTextMode) return;  // the magazine only uses mode 3
  // While mode 101h is still current, its window's bytes go back to video memory, where a later
  // mode set that keeps memory can find them.
  if (s.mode == VideoMode::kVbe101) s.vbe.flush(machine_.linear(kVbeWindowSegment << 4));
  s.mode = VideoMode::kText3;
  s.crtc.reset_mode3();
  s.dac.reset_mode3();
  s.attribute_palette = kMode3AttributePalette;
  s.mode_control = kMode3ModeControl;
  // load() fills just 16 of the 32 bytes per glyph, and only in block 0; clearing first removes
  // older glyph rows and the fonts in the other blocks.
  s.character_generator.clear();
  s.character_generator.load(0, 0, 256, kRomGlyphRows16, rom_font_8x16().data());
  if (!(mode & kModeKeepMemory)) {
    uint8_t* text = machine_.linear(kTextMemoryAddress);
    for (uint32_t i = 0; i < kTextMemoryBytes; i += 2) {
      text[i] = ' ';
      text[i + 1] = kTextBlankAttribute;
    }
  }
  *machine_.linear(kBdaVideoMode) = kTextMode;
  *machine_.linear(kBdaColumns) = kTextColumns;
  *machine_.linear(kBdaColumns + 1) = 0;
  *machine_.linear(kBdaRows) = kTextRows - 1;
  *machine_.linear(kBdaCharHeight) = kRomGlyphRows16;
  for (int page = 0; page < kPages; ++page) {
    *machine_.linear(kBdaCursorPositions + uint32_t(page) * 2) = 0;
    *machine_.linear(kBdaCursorPositions + uint32_t(page) * 2 + 1) = 0;
  }
  // reset_mode3() has already put these values in the registers; this call and the next bring the
  // BIOS data area and the State's cursor in line.
  set_cursor_shape(kDefaultCursorStart, kDefaultCursorEnd);
  set_cursor_position(0, 0, 0);
  // With 0 here, the next 3DAh read cannot idle until a change computed for the previous mode.
  s.status_stable_until = 0;
  ++s.mode_version;
}

// The registers take masked values, the BIOS data area the caller's bytes unmasked. A start of 2Dh
// keeps bit 5 and so turns the cursor off.
void Vga::set_cursor_shape(uint8_t start, uint8_t end) {
  state_->crtc.write_register(kCrtcCursorStart, uint8_t(start & kCursorStartBits));
  state_->crtc.write_register(kCrtcCursorEnd, uint8_t(end & kCursorEndBits));
  *machine_.linear(kBdaCursorShape) = end;
  *machine_.linear(kBdaCursorShape + 1) = start;
}

void Vga::set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
  if (page >= kPages) return;
  *machine_.linear(kBdaCursorPositions + uint32_t(page) * 2) = column;
  *machine_.linear(kBdaCursorPositions + uint32_t(page) * 2 + 1) = row;
  if (page != 0) return;  // page 0 is the one shown
  State& s = *state_;
  s.cursor_row = row;
  s.cursor_column = column;
  // With 80 columns, row 24 and column 79 give 1999 = 7CFh: 07h goes to the high register and CFh
  // to the low one.
  const auto address = uint16_t(row * kTextColumns + column);
  s.crtc.write_register(kCrtcCursorHigh, uint8_t(address >> 8));
  s.crtc.write_register(kCrtcCursorLow, uint8_t(address));
}

void Vga::write_teletype(uint8_t character) {
  State& s = *state_;
  if (s.mode != VideoMode::kText3) return;
  uint8_t* text = machine_.linear(kTextMemoryAddress);
  // set_cursor_position() accepts places outside the screen; without this clamp a character could
  // land beyond the visible cells.
  int row = s.cursor_row < kTextRows ? s.cursor_row : kTextRows - 1;
  int column = s.cursor_column < kTextColumns ? s.cursor_column : kTextColumns - 1;
  switch (character) {
    case kBell:
      return;
    case kBackspace:
      if (column > 0) --column;
      break;
    case kCarriageReturn:
      column = 0;
      break;
    case kLineFeed:
      ++row;
      break;
    default:
      text[(row * kTextColumns + column) * 2] = character;  // the cell keeps its attribute
      // The wrap comes at once, so a character in the bottom right cell scrolls the screen right
      // away.
      if (++column == kTextColumns) {
        column = 0;
        ++row;
      }
      break;
  }
  // The clamp above and a single step per character put row at most one past the end, so testing
  // for equality is enough.
  if (row == kTextRows) {
    // Scroll up one row; the new bottom row takes the attribute found at the cursor.
    constexpr int kRowBytes = kTextColumns * 2;
    // The column is already the new one: 0 after a wrap, unchanged after a line feed. The
    // attribute is read before the loop below overwrites it.
    const uint8_t attribute = text[((kTextRows - 1) * kTextColumns + column) * 2 + 1];
    std::memmove(text, text + kRowBytes, size_t(kRowBytes) * (kTextRows - 1));
    uint8_t* last = text + kRowBytes * (kTextRows - 1);
    for (int i = 0; i < kTextColumns; ++i) {
      last[i * 2] = ' ';
      last[i * 2 + 1] = attribute;
    }
    row = kTextRows - 1;
  }
  set_cursor_position(0, uint8_t(row), uint8_t(column));
}

// Only the glyphs change; the cell height in the CRTC and in the BIOS data area stays as it is.
void Vga::load_user_font(const uint8_t* glyphs, uint16_t count, uint16_t first, uint8_t block,
                         uint8_t bytes_per_glyph) {
  state_->character_generator.load(block, first, count, bytes_per_glyph, glyphs);
}

// Rows 14 to 31 of each slot keep their contents, so after set_mode() rows 14 and 15 of block 0
// still come from the 8x16 font.
void Vga::load_rom_8x14(uint8_t block) {
  state_->character_generator.load(block, 0, 256, kRomGlyphRows14, rom_font_8x14().data());
}

uint16_t Vga::vbe_mode_info(uint16_t mode, uint8_t* info256) {
  // The flag bits are masked off here, so 4101h gets mode information although vbe_set_mode()
  // refuses it.
  if ((mode & kVbeModeNumberMask) != kVbeMode640x480x256 || info256 == nullptr) return kVbeFailed;
  state_->vbe.fill_mode_info(info256);
  return kVbeSuccess;
}

// Refusals come before any state changes. Entering mode 101h leaves the DAC, the CRTC registers
// and the BIOS data area as they were.
uint16_t Vga::vbe_set_mode(uint16_t mode) {
  State& s = *state_;
  const uint16_t number = mode & kVbeModeNumberMask;
  if (mode & kVbeLinearFrameBuffer) return kVbeFailed;
  if (number == kTextMode) {
    // The keep flag moves from bit 15 to bit 7: 8003h becomes 83h.
    set_mode(uint8_t(mode & kVbeKeepMemory ? kTextMode | kModeKeepMemory : kTextMode));
    return kVbeSuccess;
  }
  if (number != kVbeMode640x480x256) return kVbeFailed;
  uint8_t* window = machine_.linear(kVbeWindowSegment << 4);
  if (mode & kVbeKeepMemory)
    s.vbe.show_window(window, 0);
  else
    s.vbe.clear(window);
  s.mode = VideoMode::kVbe101;
  s.status_stable_until = 0;
  ++s.mode_version;
  return kVbeSuccess;
}

uint16_t Vga::vbe_set_window(uint8_t window, uint16_t position) {
  State& s = *state_;
  // Window A only, and only while mode 101h maps it.
  if (window != 0 || s.mode != VideoMode::kVbe101 || !s.vbe.valid_position(position))
    return kVbeFailed;
  s.vbe.move_window(machine_.linear(kVbeWindowSegment << 4), position);
  return kVbeSuccess;
}

}  // namespace zeb4::platform
