#include "host/web/page_text.h"

#include <emscripten.h>

#include <string>

#include "host/common/screen_text.h"

namespace zeb4::host::web {
namespace {

platform::Machine* shown_machine = nullptr;
std::string last_text;  // kept until the next call, for the page to read

}  // namespace

void show_text_of(platform::Machine* machine) {
  shown_machine = machine;
}

}  // namespace zeb4::host::web

// UTF-8, one line a row; empty on a picture or when no machine runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zeb4_web_screen_text() {
  using namespace zeb4::host::web;
  last_text = shown_machine ? zeb4::host::screen_text(*shown_machine) : std::string();
  return last_text.c_str();
}
