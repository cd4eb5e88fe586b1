#include "host/common/screen_text.h"

#include "host/common/console_text.h"
#include "platform/vga.h"
#include "platform/vga_crtc.h"
#include "platform/vga_render.h"
#include "platform/vga_state.h"

namespace zeb4::host {
namespace {

constexpr int kTextMode = 3;
constexpr int kColumnsShown = 80;
constexpr uint32_t kBytesPerCell = 2;  // character, attribute
constexpr uint32_t kCellMask = platform::kTextMemoryBytes / kBytesPerCell - 1;
constexpr uint8_t kCellHeightMask = 0x1f;

}  // namespace

std::string screen_text(const platform::Snapshot& screen) {
  if (screen.mode != kTextMode || screen.text.size() < platform::kTextMemoryBytes) return {};
  const int cell_height = (screen.crtc[platform::kCrtcMaxScanLine] & kCellHeightMask) + 1;
  const uint32_t cells_per_row = uint32_t(screen.crtc[platform::kCrtcOffset]) * 2;
  std::string text;
  bool have_row = false;
  uint32_t last_base = 0;
  // Scan line by scan line as the adapter shows them, each row once: the
  // upper window from the start address, the lower one from address 0.
  for (int y = 0; y < platform::kTextFrameHeight; ++y) {
    const bool lower = y >= screen.line_compare;
    const int line = lower ? y - screen.line_compare : y + screen.preset_row_scan;
    const uint32_t base =
        (lower ? 0u : screen.start_address) + uint32_t(line / cell_height) * cells_per_row;
    if (have_row && base == last_base) continue;
    have_row = true;
    last_base = base;
    std::string row;
    for (int column = 0; column < kColumnsShown; ++column) {
      row += cell_utf8(screen.text[((base + uint32_t(column)) & kCellMask) * kBytesPerCell]);
    }
    row.erase(row.find_last_not_of(' ') + 1);
    text += row;
    text += '\n';
  }
  // Blank rows at the end say nothing.
  while (text.size() >= 2 && text.ends_with("\n\n")) text.pop_back();
  if (text == "\n") text.clear();
  return text;
}

std::string screen_text(platform::Machine& machine) {
  platform::Snapshot screen;
  machine.vga().fill_snapshot(screen);
  return screen_text(screen);
}

}  // namespace zeb4::host
