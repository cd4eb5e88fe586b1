// DOS output on the host's terminal: code page 437 characters become UTF-8,
// so that the magazine's messages read on a modern terminal as they do on
// the emulated screen. Control characters (CR, LF) pass unchanged.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace zeb4::host {

std::string console_utf8(char c);
// A character cell's code as the screen shows it: every code, control codes
// included, through code page 437 (00h shows blank).
std::string cell_utf8(uint8_t code);

// The terminal side of DOS output.
class Console {
 public:
  explicit Console(std::ostream& out) : out_(out) {}
  void put(char c) {
    out_ << console_utf8(c);
    last_ = c;
  }
  // At the end of the run: DOS messages may stop mid-line, and the shell's
  // prompt should not follow on the same line.
  void end_line() {
    if (last_ != '\n' && last_ != '\r') out_ << '\n';
    last_ = '\n';
    out_.flush();
  }

 private:
  std::ostream& out_;
  char last_ = '\n';
};

}  // namespace zeb4::host
