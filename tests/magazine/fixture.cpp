/*
 * Supplies a made-up container whose bytes can be computed from their place, and the means to
 * drive the program against it at set machine times. TestPc joins the scripted host, the machine
 * and the magazine; a test calls start(), queues input and probes, and then runs a part of the
 * program. While that runs, the machine calls service(), which carries out the actions that are
 * due. Walk builds on this queue, polling the state and pressing a key when the awaited screen is
 * up.
 */
#include "fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "control/container.h"
#include "music/music_state.h"
#include "screen/fades.h"

namespace zeb4::test {

// These keys share their scan codes with the numeric pad, so key events carry this flag beside the
// code.
bool is_grey_key(uint8_t code) {
  switch (code) {
    case kHome:
    case kUp:
    case kPageUp:
    case kLeft:
    case kRight:
    case kEnd:
    case kDown:
    case kPageDown:
      return true;
    default:
      return false;
  }
}

uint8_t TestContent::screen_mark(uint32_t screen_offset) {
  // Screens are lettered in container order: the main menu is A, and the options screen, 36,000
  // bytes or nine screens further on, is J.
  return uint8_t('A' + (screen_offset - control::kMainMenuScreen) / control::kTextScreenBytes);
}

uint8_t TestContent::article_mark(uint32_t article_offset) {
  // The intro article at 738,248 leaves 4 and gets the letter e. Different articles can share a
  // letter.
  return uint8_t('a' + article_offset % 26);
}

uint8_t TestContent::pixel(int picture, int x, int y) {
  // The sum wraps at 256: picture 1 at (10, 100) gives 10 + 300 + 7 = 317, stored as 61.
  return uint8_t(x + 3 * y + 7 * picture);
}

uint8_t TestContent::palette_value(int picture, int i) {
  // DAC values have 6 bits, so they must stay within 0 to 63.
  return uint8_t((i + picture) % 64);
}

uint8_t TestContent::font_row(bool small, int glyph, int row) {
  // The two fonts are exact complements, so a glyph taken from the wrong one differs in every dot.
  return uint8_t((small ? 0x0f : 0xf0) ^ glyph ^ row);
}

namespace {

// A small 31-sample "M.K." module: one pattern with a note on channel 1 and
// one looping sample, padded to its slot with bytes behind the module's end.
void write_module(uint8_t* out, uint32_t slot_length) {
  constexpr int kSampleBytes = 2000;
  std::fill(out, out + slot_length, uint8_t{0});
  std::memcpy(out, "test song", 9);
  uint8_t* sample = out + 20;  // sample 1
  std::memcpy(sample, "tone", 4);
  // Module lengths count 16-bit words with the high byte first: 2000 bytes are 1000 words, stored
  // as 0x03, 0xe8.
  sample[22] = uint8_t((kSampleBytes / 2) >> 8);
  sample[23] = uint8_t(kSampleBytes / 2);
  sample[25] = 64;  // volume
  sample[26] = 0;   // loop start
  sample[27] = 0;
  sample[28] = uint8_t((kSampleBytes / 2) >> 8);  // loop length
  sample[29] = uint8_t(kSampleBytes / 2);
  // The order table from byte 952 on stays zero, so the single song position plays pattern 0.
  out[950] = 1;    // song length
  out[951] = 127;  // restart
  std::memcpy(out + 1080, "M.K.", 4);
  uint8_t* pattern = out + 1084;
  // Row 0, channel 1: sample 1 at period 428.
  pattern[0] = 0x01;
  // The period is 0x1ac = 428, with its top bits in the byte before. The high half of the next
  // byte is the sample number.
  pattern[1] = 0xac;
  pattern[2] = 0x10;
  uint8_t* data = pattern + 1024;
  // A square wave of signed samples, 20 at -64 and then 20 at +64. The 2000 bytes hold 50 whole
  // waves, so the loop joins without a jump.
  for (int i = 0; i < kSampleBytes; ++i) data[i] = uint8_t((i / 20) % 2 ? 0x40 : 0xc0);
}

}  // namespace

std::vector<uint8_t> TestContent::build() {
  std::vector<uint8_t> c(control::kContainerBytes, 0);
  // Pictures are numbered in catalogue order, and the number goes into both their pixels and their
  // palette.
  int picture = 0;
  for (const auto& row : control::kCatalogue) {
    uint8_t* out = c.data() + row.offset;
    switch (row.kind) {
      case control::ItemKind::kModule:
        write_module(out, row.length);
        break;
      case control::ItemKind::kArticle:
        // Every row: its number in the first cells, then the article's mark.
        for (uint32_t r = 0; r < row.length / control::kRowBytes; ++r) {
          uint8_t* cells = out + r * control::kRowBytes;
          for (int i = 0; i < 80; ++i) {
            cells[2 * i] = article_mark(row.offset);
            cells[2 * i + 1] = 0x07;
          }
          const std::string number = std::to_string(r);
          // Only the character bytes are replaced, so row 23 of an article marked e reads 23eee
          // and so on.
          for (size_t i = 0; i < number.size(); ++i) cells[2 * i] = uint8_t(number[i]);
        }
        break;
      case control::ItemKind::kBlankRow:
        for (int i = 0; i < 80; ++i) {
          out[2 * i] = ' ';
          out[2 * i + 1] = 0x0f;
        }
        break;
      case control::ItemKind::kTextScreen:
        for (int i = 0; i < 2000; ++i) {
          out[2 * i] = screen_mark(row.offset);
          out[2 * i + 1] = 0x07;
        }
        break;
      case control::ItemKind::kPicture:
        for (int y = 0; y < 480; ++y) {
          for (int x = 0; x < 640; ++x) out[y * 640 + x] = pixel(picture, x, y);
        }
        for (int i = 0; i < 768; ++i) out[control::kPictureBytes + i] = palette_value(picture, i);
        ++picture;
        break;
      case control::ItemKind::kFont: {
        const bool small = row.offset == control::kSmallFontOffset;
        for (int g = 0; g < 256; ++g) {
          for (int r = 0; r < 16; ++r) out[g * 16 + r] = font_row(small, g, r);
        }
        break;
      }
    }
  }
  return c;
}

void ScriptHost::at(Nanos t, Action action) {
  // Actions queued for the same time keep the order in which they were added.
  events_.emplace(t, std::move(action));
}

void ScriptHost::press(Nanos t, uint8_t code) {
  at(t, [code](platform::Machine& pc) { pc.key_event(code, true, is_grey_key(code)); });
}

void ScriptHost::release(Nanos t, uint8_t code) {
  at(t, [code](platform::Machine& pc) { pc.key_event(code, false, is_grey_key(code)); });
}

void ScriptHost::tap(Nanos t, uint8_t code, Nanos hold) {
  press(t, code);
  release(t + hold, code);
}

void ScriptHost::every(Nanos from, Nanos until, Nanos period, Action action) {
  // The whole series is queued at once and leaves out the end time itself.
  for (Nanos t = from; t < until; t += period) at(t, action);
}

Nanos ScriptHost::next_service_time() {
  return events_.empty() ? platform::kNever : events_.begin()->first;
}

void ScriptHost::service(platform::Machine& machine) {
  while (!events_.empty() && events_.begin()->first <= machine.now()) {
    auto action = std::move(events_.begin()->second);
    // The event is taken out before it runs, because an action may queue more. Those already due
    // run in this same loop.
    events_.erase(events_.begin());
    action(machine);
  }
}

namespace {

std::filesystem::path make_temp_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zeb4-magazine-XXXXXX").string();
  // mkdtemp puts the real name into the buffer in place of the X characters.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

const std::filesystem::path& container_directory() {
  // Built on the first call and then reused, so the large container is written once per test
  // process.
  static const std::filesystem::path dir = [] {
    auto d = make_temp_directory();
    const auto bytes = TestContent::build();
    std::ofstream(d / control::kContainerName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return d;
  }();
  return dir;
}

std::filesystem::path empty_directory() {
  return make_temp_directory();
}

TestPc::TestPc(std::string command_tail, std::filesystem::path dir, uint16_t granularity_kb) {
  platform::MachineConfig config;
  config.dos_directory = dir.empty() ? container_directory() : dir;
  config.command_tail = std::move(command_tail);
  config.vbe_granularity_kb = granularity_kb;
  config.time_limit = 600 * platform::kNanosPerSecond;  // a hung test stops
  pc = std::make_unique<platform::Machine>(config, &host);
  m = std::make_unique<control::Magazine>(*pc);
}

void TestPc::start() {
  m->program.sound_off = true;
  m->program.container_checked = true;
  screen::capture_text_palette(*pc, m->fades);
}

std::optional<int> TestPc::run_until_exit(const std::function<void()>& f) {
  try {
    // A container read that fails ends the program as at the top of the
    // main sequence.
    try {
      f();
    } catch (const screen::ContainerFailure&) {
      // The exit raised in this handler passes to the outer catch, which turns it into the status.
      control::container_failure_exit(*m);
    }
  } catch (const platform::ProgramExit& e) {
    return e.status;
  }
  return std::nullopt;
}

Walk::Walk(TestPc& run, Nanos until) : r(run) {
  // The queued polls hold a pointer to this Walk, so it must stay in place and outlive the run.
  r.host.every(ms(5), until, ms(5), [this](platform::Machine& pc) {
    if (next >= steps.size() || pc.now() < busy_until || !steps[next].ready()) return;
    if (steps[next].check) steps[next].check();
    if (steps[next].key != 0) r.host.tap(pc.now() + ms(1), steps[next].key);
    // The pause gives the program time to act on the key. Without it, a following step that waits
    // for the same screen could fire on the old one.
    busy_until = pc.now() + ms(100);
    ++next;
  });
}

uint8_t text_char(platform::Machine& pc, int row, int column) {
  // Colour text memory has 80 cells of two bytes to a row, the character first and its attribute
  // after it.
  return *pc.linear(0xb8000 + uint32_t(row * 160 + column * 2));
}

uint8_t text_attr(platform::Machine& pc, int row, int column) {
  return *pc.linear(0xb8000 + uint32_t(row * 160 + column * 2 + 1));
}

std::string text_string(platform::Machine& pc, int row, int column, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += char(text_char(pc, row, column + i));
  return s;
}

}  // namespace zeb4::test
