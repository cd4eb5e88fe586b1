#include "platform/vga_dac.h"

namespace zeb4::platform {
namespace {

constexpr uint8_t kDacValueMask = 0x3f;  // six bits per value
constexpr int kEgaColours = 64;
constexpr uint8_t kDacStateRead = 0x03;  // 3C7h reads 3 after a read index, 0 after a write index

// EGA colour i: bits 2/1/0 give 2/3 intensity of red/green/blue, bits 5/4/3
// add 1/3 of each.
constexpr std::array<uint8_t, 3> ega_colour(int i) {
  auto bit = [i](int b) { return uint8_t((i >> b) & 1); };
  return {uint8_t(42 * bit(2) + 21 * bit(5)), uint8_t(42 * bit(1) + 21 * bit(4)),
          uint8_t(42 * bit(0) + 21 * bit(3))};
}

}  // namespace

void Dac::reset_mode3() {
  entries_.fill(0);
  for (int i = 0; i < kEgaColours; ++i) {
    const auto rgb = ega_colour(i);
    for (int c = 0; c < 3; ++c) entries_[i * 3 + c] = rgb[c];
  }
  read_index_ = write_index_ = 0;
  read_component_ = write_component_ = 0;
  ++version_;
}

void Dac::write_read_index(uint8_t index) {
  read_index_ = index;
  read_component_ = 0;
  last_access_read_ = true;
}

void Dac::write_write_index(uint8_t index) {
  write_index_ = index;
  write_component_ = 0;
  last_access_read_ = false;
}

uint8_t Dac::read_state() const {
  return last_access_read_ ? kDacStateRead : uint8_t{0};
}

void Dac::write_data(uint8_t value) {
  uint8_t& entry = entries_[write_index_ * 3 + write_component_];
  const auto v = uint8_t(value & kDacValueMask);
  if (entry != v) {
    entry = v;
    ++version_;
  }
  if (++write_component_ == 3) {
    write_component_ = 0;
    ++write_index_;  // wraps from 255 to 0 as the 8-bit index does
  }
}

uint8_t Dac::read_data() {
  const uint8_t v = entries_[read_index_ * 3 + read_component_];
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;
  }
  return v;
}

}  // namespace zeb4::platform
