// DOS output on the host's terminal: code page 437 characters become UTF-8,
// so that the magazine's messages read on a modern terminal as they do on
// the emulated screen. Control characters (CR, LF) pass unchanged.
#pragma once

#include <string>

namespace zeb4::host {

std::string console_utf8(char c);

}  // namespace zeb4::host
