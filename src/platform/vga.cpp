// The Vga's ports, the picture and its generation; the INT 10h services are
// in vga_bios.cpp.
#include "platform/vga.h"

#include <cstring>

#include "platform/io_bus.h"
#include "platform/machine.h"
#include "platform/vga_render.h"
#include "platform/vga_state.h"

namespace zeb4::platform {
namespace {

constexpr uint32_t kTextMemoryCells = kTextMemoryBytes / 2;
constexpr uint8_t kAttributeBlink = 0x80;
// Reads of 3DAh this close together are one polling loop.
constexpr Nanos kStatusPollGap = 20 * kNanosPerMicro;

// A quick 64-bit fingerprint of a byte range: not cryptographic, only good at
// noticing that something changed. Four independent lanes keep the
// multiplier busy.
uint64_t hash_bytes(const uint8_t* data, size_t size, uint64_t h) {
  constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
  // The seeds differ per lane, so that equal words in different lanes do not give equal lane
  // values.
  uint64_t lanes[4] = {h, h ^ 1, h ^ 2, h ^ 3};
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    uint64_t words[4];
    std::memcpy(words, data + i, sizeof words);
    for (int k = 0; k < 4; ++k) {
      lanes[k] = (lanes[k] ^ words[k]) * kMultiplier;
      lanes[k] ^= lanes[k] >> 29;
    }
  }
  // The last 0 to 31 bytes go into lane 0 one at a time; a range shorter than 32 bytes, such as
  // the 8 of mix(), is read by this loop alone.
  for (; i < size; ++i) lanes[0] = (lanes[0] ^ data[i]) * kMultiplier;
  for (int k = 1; k < 4; ++k) lanes[0] = (lanes[0] ^ lanes[k]) * kMultiplier;
  return lanes[0] ^ lanes[0] >> 31;
}

uint64_t mix(uint64_t h, uint64_t value) {
  return hash_bytes(reinterpret_cast<const uint8_t*>(&value), 8, h);
}

}  // namespace

// The machine's configuration is read here, so it must be in place before the Vga is built.
Vga::Vga(Machine& machine)
    : machine_(machine), state_(std::make_unique<State>(machine.config().vbe_granularity_kb)) {
  set_mode(3);  // as the BIOS leaves the adapter after the power-on self test
}

// Defined here, where State is complete; the header only declares it, and unique_ptr cannot delete
// an incomplete type.
Vga::~Vga() = default;

void Vga::attach(IoBus& bus) {
  bus.map(
      kPortCrtcIndex, kPortCrtcData,
      [this](uint16_t port) {
        return port == kPortCrtcIndex ? state_->crtc.read_index() : state_->crtc.read_data();
      },
      [this](uint16_t port, uint8_t value) {
        if (port == kPortCrtcIndex) {
          state_->crtc.write_index(value);
          return;
        }
        // Let the latch see the values that stood at this frame's start.
        state_->crtc.latch_for_frame(beam_at(state_->timing(), machine_.now()).frame);
        state_->crtc.write_data(value);
      });
  // Port 3C7h is asymmetric: a write sets the read index, but a read returns the DAC state, not
  // that index.
  bus.map(
      kPortDacReadIndex, kPortDacData,
      [this](uint16_t port) -> uint8_t {
        switch (port) {
          case kPortDacReadIndex:
            return state_->dac.read_state();
          case kPortDacWriteIndex:
            return state_->dac.read_write_index();
          default:
            return state_->dac.read_data();
        }
      },
      [this](uint16_t port, uint8_t value) {
        switch (port) {
          case kPortDacReadIndex:
            state_->dac.write_read_index(value);
            break;
          case kPortDacWriteIndex:
            state_->dac.write_write_index(value);
            break;
          default:
            state_->dac.write_data(value);
            break;
        }
      },
      IoBus::Timing::kTimeless);
  bus.map(
      kPortInputStatus1, kPortInputStatus1, [this](uint16_t) { return read_input_status(); },
      [](uint16_t, uint8_t) {});
}

uint8_t Vga::read_input_status() {
  State& s = *state_;
  const BeamTiming& timing = s.timing();
  // A read soon after the previous one, with no change in between, is a
  // program polling for a change: let machine time run to it instead of
  // making the program spin through thousands of reads.
  if (machine_.now() < s.status_stable_until &&
      machine_.now() - s.last_status_read <= kStatusPollGap)
    machine_.idle_until(s.status_stable_until);
  const Nanos now = machine_.now();
  // Taken from the time after any wait, so that the next read of a polling loop can jump on from
  // this state to the following change.
  s.status_stable_until = next_status_change(timing, now);
  s.last_status_read = now;
  return input_status(timing, now);
}

int64_t Vga::current_frame() const {
  return beam_at(state_->timing(), machine_.now()).frame;
}

TextDisplay Vga::text_display(std::optional<uint16_t> pointer_cell) {
  State& s = *state_;
  // Must come before the latched start address and row scan are read below, or they could belong
  // to an earlier frame.
  s.crtc.latch_for_frame(current_frame());
  // Blinking is counted in mode 3 frames whatever timing the state holds; next_display_flip() uses
  // the same timing, so its prediction matches these phases.
  const int64_t text_frame = beam_at(kMode3Timing, machine_.now()).frame;
  TextDisplay d;
  d.text_memory = machine_.linear(kTextMemoryAddress);
  d.character_generator = s.character_generator.block(0);
  d.dac = s.dac.entries().data();
  d.attribute_palette = s.attribute_palette;
  d.mode_control = s.mode_control;
  d.start_address = s.crtc.latched_start_address();
  d.preset_row_scan = s.crtc.latched_preset_row_scan();
  d.line_compare = s.crtc.line_compare();
  d.max_scan_line = s.crtc.max_scan_line();
  d.offset = s.crtc.offset();
  // Even multiples of the interval are visible and odd ones hidden, so the first interval after
  // time 0 shows the text.
  d.blink_visible = (text_frame / kBlinkFrames) % 2 == 0;
  d.cursor_on = s.crtc.cursor_enabled() && (text_frame / kCursorBlinkFrames) % 2 == 0;
  d.cursor_address = s.crtc.cursor_address();
  d.cursor_start = s.crtc.cursor_start_line();
  d.cursor_end = s.crtc.cursor_end();
  d.pointer_cell = pointer_cell;
  return d;
}

void Vga::render(Frame& out, std::optional<uint16_t> pointer_cell) {
  State& s = *state_;
  if (s.mode == VideoMode::kVbe101) {
    // The window's bytes are handed over first, because the picture is drawn from video_memory()
    // and not from the window.
    s.vbe.flush(machine_.linear(kVbeWindowSegment << 4));
    render_vbe(VbeDisplay{s.vbe.video_memory(), s.dac.entries().data()}, out);
    return;
  }
  render_text(text_display(pointer_cell), out);
}

uint64_t Vga::display_generation() {
  return display_generation(state_->last_pointer_cell);
}

uint64_t Vga::display_generation(std::optional<uint16_t> pointer_cell) {
  State& s = *state_;
  // Kept for the form without a pointer, which would otherwise see a pointer appear or vanish and
  // count a change.
  s.last_pointer_cell = pointer_cell;
  uint64_t h = mix(0, s.mode_version);
  h = mix(h, s.dac.version());
  if (s.mode == VideoMode::kVbe101) {
    // Video memory changes only through the window, or when the window moves.
    h = mix(h, s.vbe.version());
    h = hash_bytes(machine_.linear(kVbeWindowSegment << 4), kVbeWindowBytes, h);
  } else {
    const TextDisplay d = text_display(pointer_cell);
    h = mix(h, s.crtc.version());
    h = mix(h, s.character_generator.version());
    // 10000h lies outside the 16-bit cell range, so no pointer and a pointer on cell 0 hash
    // differently.
    h = mix(h, pointer_cell ? *pointer_cell : 0x10000u);  // no pointer: no cell number
    s.flips_every = 0;
    // A cursor whose start line lies below its end line, or one that is disabled, adds no phase;
    // the generation then does not change with its blinking.
    if (d.cursor_start <= d.cursor_end && s.crtc.cursor_enabled()) {
      h = mix(h, d.cursor_on);
      s.flips_every = kCursorBlinkFrames;
    }
    // The cells either window shows, and whether any of them blinks.
    const int cell_height = d.max_scan_line + 1;
    const int cells_per_row = d.offset * 2;
    // Lines above the split come from the start address, the rest from cell 0. A line compare at
    // or past the frame height leaves the second window no lines.
    const int split = d.line_compare < kTextFrameHeight ? d.line_compare : kTextFrameHeight;
    uint8_t attributes = 0;
    auto add_cells = [&](uint32_t first, int lines, int scan) {
      if (lines <= 0) return;
      // Rows touched, counting partly shown ones: 400 lines of 16-line cells give 399 / 16 + 1 =
      // 25 rows, and a row scan of 5 makes it 404 / 16 + 1 = 26.
      const uint32_t count =
          uint32_t((lines - 1 + scan) / cell_height + 1) * uint32_t(cells_per_row);
      // A large offset can ask for more cells than text memory holds; the second condition stops
      // once that many have been hashed.
      for (uint32_t done = 0; done < count && done < kTextMemoryCells;) {
        const uint32_t cell = (first + done) % kTextMemoryCells;
        // A run ends at the end of text memory, and the modulo above continues the next one from
        // cell 0.
        const uint32_t run = std::min(count - done, kTextMemoryCells - cell);
        const uint8_t* p = d.text_memory + cell * 2;
        h = hash_bytes(p, run * 2, h);
        // The odd byte of each cell is its attribute; ORing them together is enough to learn
        // whether any cell has the blink bit.
        for (uint32_t i = 0; i < run; ++i) attributes |= p[i * 2 + 1];
        done += run;
      }
    };
    add_cells(d.start_address, split, d.preset_row_scan);
    add_cells(0, kTextFrameHeight - split, 0);
    // The text phase counts only if a shown cell blinks and the mode control enables it, so a
    // still picture keeps its generation.
    if ((attributes & kAttributeBlink) && (d.mode_control & kModeControlBlink)) {
      h = mix(h, d.blink_visible);
      // When the cursor blinks too, its interval stays in force.
      if (s.flips_every == 0) s.flips_every = kBlinkFrames;
    }
  }
  // Callers get a counter instead of the hash; it moves by one when the fingerprint differs from
  // the last call's, however many changes lie between.
  if (h != s.last_fingerprint) {
    s.last_fingerprint = h;
    ++s.generation;
  }
  return s.generation;
}

// Relies on flips_every from the last display_generation() call, so that call has to come first
// for the answer to fit the current picture.
Nanos Vga::next_display_flip() const {
  const State& s = *state_;
  if (s.mode == VideoMode::kVbe101 || s.flips_every == 0) return kNever;
  const int64_t frame = beam_at(kMode3Timing, machine_.now()).frame;
  // Rounds up to the next multiple, strictly after the current frame: with an interval of 16,
  // frame 37 gives 48 and frame 48 gives 64.
  const int64_t next = (frame / s.flips_every + 1) * s.flips_every;
  const int64_t dots = next * kMode3Timing.dots_per_line * kMode3Timing.lines_per_frame;
  return time_of_dot(kMode3Timing, dots);
}

// Takes the start address and row scan as currently programmed, not the latched values that
// text_display() draws with.
void Vga::fill_snapshot(Snapshot& snapshot) const {
  const State& s = *state_;
  snapshot.mode = s.mode == VideoMode::kVbe101 ? kVbeMode640x480x256 : 3;
  snapshot.crtc = s.crtc.registers();
  snapshot.start_address = s.crtc.start_address();
  snapshot.preset_row_scan = s.crtc.preset_row_scan();
  snapshot.line_compare = s.crtc.line_compare();
  snapshot.dac = s.dac.entries();
  const uint8_t* text = machine_.linear(kTextMemoryAddress);
  snapshot.text.assign(text, text + kTextMemoryBytes);
  snapshot.cursor.start = s.crtc.cursor_start();
  snapshot.cursor.end = s.crtc.cursor_end();
  snapshot.cursor.row = s.cursor_row;
  snapshot.cursor.column = s.cursor_column;
  snapshot.cursor.visible = s.crtc.cursor_enabled();
  snapshot.vbe_window.position = s.vbe.position();
  snapshot.vbe_window.granularity_kb = s.vbe.granularity_kb();
}

}  // namespace zeb4::platform
