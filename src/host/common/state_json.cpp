/*
 * Prints a machine snapshot as JSON by hand, field by field in a fixed order, and puts it into an
 * output file. The path overload opens the file, has the other overload fill it, and then commits
 * it. The text is complete in memory before the first byte is written, and an io::FileError leaves
 * either overload as a HostError.
 */
#include "host/common/state_json.h"

#include <sstream>

namespace zeb4::host {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

template <typename Bytes>
void write_array(std::ostream& out, const Bytes& bytes) {
  out << '[';
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out << ',';
    // A uint8_t streamed as it is would come out as a character, not a number.
    out << unsigned{bytes[i]};
  }
  out << ']';
}

const char* boolean(bool b) {
  return b ? "true" : "false";
}

}  // namespace

// Numbers follow the stream's own format flags, so the stream must come in set to decimal.
void write_state_json(std::ostream& out, const platform::Snapshot& s) {
  // Milliseconds with the nanoseconds kept as a fraction.
  out << "{\n  \"time_ms\": " << s.time / platform::kNanosPerMilli << '.';
  auto fraction = s.time % platform::kNanosPerMilli;
  // Dividing from the highest digit down keeps the leading zeros: 5,000,042 ns gives 5, then
  // 000042, so "5.000042".
  for (platform::Nanos digit = platform::kNanosPerMilli / 10; digit > 0; digit /= 10) {
    out << char('0' + fraction / digit % 10);
  }
  out << ",\n  \"mode\": " << s.mode;
  out << ",\n  \"crtc\": {\"registers\": ";
  write_array(out, s.crtc);
  out << ", \"start_address\": " << s.start_address
      << ", \"preset_row_scan\": " << unsigned{s.preset_row_scan}
      << ", \"line_compare\": " << s.line_compare << '}';
  out << ",\n  \"dac\": ";
  write_array(out, s.dac);
  out << ",\n  \"text\": \"";
  // Two hex digits a byte, high half first, so 0x41 becomes "41" and no byte of the text needs
  // JSON escaping.
  for (uint8_t b : s.text) out << kHexDigits[b >> 4] << kHexDigits[b & 0x0f];
  out << '"';
  out << ",\n  \"cursor\": {\"start\": " << unsigned{s.cursor.start}
      << ", \"end\": " << unsigned{s.cursor.end} << ", \"row\": " << unsigned{s.cursor.row}
      << ", \"column\": " << unsigned{s.cursor.column}
      << ", \"visible\": " << boolean(s.cursor.visible) << '}';
  out << ",\n  \"mouse\": {\"x\": " << s.mouse.x << ", \"y\": " << s.mouse.y
      << ", \"buttons\": " << s.mouse.buttons
      << ", \"pointer_shown\": " << boolean(s.mouse.pointer_shown) << '}';
  out << ",\n  \"vbe_window\": {\"position\": " << s.vbe_window.position
      << ", \"granularity_kb\": " << s.vbe_window.granularity_kb << '}';
  out << ",\n  \"interrupts\": {\"int1c_hooked\": " << boolean(s.int1c_hooked) << '}';
  out << ",\n  \"dsp\": {\"playing\": " << boolean(s.dsp.playing) << ", \"rate\": " << s.dsp.rate_hz
      << "}\n}\n";
}

void write_state_file(io::OutputFile& file, const platform::Snapshot& s) {
  std::ostringstream text;
  write_state_json(text, s);
  const std::string json = text.str();
  try {
    file.write(json.data(), json.size());
    file.finish_writing();
  } catch (const io::FileError& e) {
    throw platform::HostError(std::string("cannot write ") + e.what());
  }
}

void write_state_file(const std::filesystem::path& path, const platform::Snapshot& s,
                      const io::OutputRules& rules) {
  try {
    io::OutputFile file(path, rules);
    // Errors in writing are turned into HostError inside this call; the catch below serves the
    // opening and the commit.
    write_state_file(file, s);
    file.commit();
  } catch (const io::FileError& e) {
    throw platform::HostError(std::string("cannot write ") + e.what());
  }
}

}  // namespace zeb4::host
