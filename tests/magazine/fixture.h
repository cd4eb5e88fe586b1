// Shared pieces of the magazine tests: a test container with recognisable
// content, a host that feeds input and runs probes at machine times, and a
// fixture that builds a fresh machine and magazine on a temporary directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/catalogue.h"
#include "control/magazine.h"
#include "platform/host_link.h"
#include "platform/machine.h"
#include "platform/scan_codes.h"

namespace zeb4::test {

using platform::Nanos;
constexpr Nanos ms(double v) {
  return Nanos(v * double(platform::kNanosPerMilli));
}

// The keys the tests press.
using namespace platform::scan;
bool is_grey_key(uint8_t code);

// The content of the test container, item by item.
struct TestContent {
  // Character that fills a text screen image or an article row's cells.
  static uint8_t screen_mark(uint32_t screen_offset);
  static uint8_t article_mark(uint32_t article_offset);
  // Picture pixels and palettes: pixel (x, y) of picture p, DAC value i.
  static uint8_t pixel(int picture, int x, int y);
  static uint8_t palette_value(int picture, int i);
  static uint8_t font_row(bool small, int glyph, int row);
  // Builds the whole container (4,790,728 bytes).
  static std::vector<uint8_t> build();
};

// Input and probes at machine times.
class ScriptHost : public platform::HostLink {
 public:
  using Action = std::function<void(platform::Machine&)>;
  void at(Nanos t, Action action);
  // Press at t, release `hold` later.
  void tap(Nanos t, uint8_t code, Nanos hold = ms(40));
  void press(Nanos t, uint8_t code);
  void release(Nanos t, uint8_t code);
  // A probe every `period` from `from` on until `until`.
  void every(Nanos from, Nanos until, Nanos period, Action action);

  Nanos next_service_time() override;
  void service(platform::Machine& machine) override;
  void sleep_until(Nanos) override {}
  void audio_out(const uint8_t*, size_t count, uint32_t, Nanos) override { audio_bytes += count; }
  void console_out(char c) override { console += c; }

  std::string console;
  size_t audio_bytes = 0;

 private:
  std::multimap<Nanos, Action> events_;
};

// One temporary DOS directory with the test container, shared by all tests.
const std::filesystem::path& container_directory();
// An empty temporary directory (no container).
std::filesystem::path empty_directory();

struct TestPc {
  explicit TestPc(std::string command_tail = " nosb", std::filesystem::path dir = {},
                  uint16_t granularity_kb = 64);
  // Starts the magazine's records as start-up would, with the mode 3 palette
  // captured as the saved text palette.
  void start();
  // Runs f and returns the exit status if it ended the program; a failed
  // container read takes the container failure exit.
  std::optional<int> run_until_exit(const std::function<void()>& f);

  ScriptHost host;
  std::unique_ptr<platform::Machine> pc;
  std::unique_ptr<control::Magazine> m;
};

// Steps that wait for a screen, look at it and press a key. The host polls
// every 5 ms; each step fires once its screen is up.
struct Walk {
  struct Step {
    std::function<bool()> ready;
    std::function<void()> check;
    uint8_t key;
  };
  explicit Walk(TestPc& run, Nanos until = 300 * platform::kNanosPerSecond);
  // A menu is up: its screen, faded in, the bar shown on `item` (1-based).
  std::function<bool()> menu_up(uint32_t screen, int item) {
    return [this, screen, item] {
      const auto& g = r.m->menu;
      return g.menu_screen_offset == screen && r.m->fades.fade_step == screen::kFadeLevels &&
             g.bar_phase == browser::BarPhase::kShown && g.selection + 1 == item;
    };
  }
  std::function<bool()> article_up(uint32_t offset) {
    return [this, offset] {
      return r.m->reader.article.offset == offset && r.m->fades.fade_step == screen::kFadeLevels &&
             r.pc->snapshot().line_compare == 384;
    };
  }
  // Told apart by the palette faded in: entry 0's red is the picture's index.
  std::function<bool()> picture_up(uint32_t offset) {
    const auto index =
        int((offset - control::kIntroPicture1) / (control::kPictureBytes + control::kPaletteBytes));
    return [this, index] {
      return r.m->fades.fade_source[0] == TestContent::palette_value(index, 0) &&
             r.m->fades.fade_step == screen::kFadeLevels && r.pc->snapshot().mode == 0x101;
    };
  }
  // Key 0: only the check.
  void add(std::function<bool()> ready, uint8_t key, std::function<void()> check = {}) {
    steps.push_back({std::move(ready), std::move(check), key});
  }

  TestPc& r;
  std::vector<Step> steps;
  size_t next = 0;
  Nanos busy_until = 0;
};

// Text memory as the magazine wrote it.
uint8_t text_char(platform::Machine& pc, int row, int column);
uint8_t text_attr(platform::Machine& pc, int row, int column);
std::string text_string(platform::Machine& pc, int row, int column, int length);

}  // namespace zeb4::test
