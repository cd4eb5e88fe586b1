// The web edition's entry: the page calls zeb4_web_run once the container
// is in the in-memory file system, and gets the magazine's exit status back
// (through Asyncify the call returns a promise).
#include <emscripten.h>

#include <sstream>
#include <string>
#include <vector>

#include "control/catalogue.h"
#include "host/common/options.h"
#include "host/common/run_guarded.h"
#include "host/common/script.h"
#include "host/web/page_bridge.h"
#include "host/web/page_text.h"
#include "host/web/web_host.h"
#include "host/web/web_script_host.h"

namespace {

std::vector<std::string> split_words(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text ? text : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

// The size of a whole container, for the page's word on a short download.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t zeb4_container_bytes() {
  return zeb4::control::kContainerBytes;
}

// `words`: the magazine's command-line words ("nosb"). `dos_directory`: where
// the page put ZEB-4.EXE. `script`: empty for a reader; for the test mode, a
// script in the headless host's language, run in virtual time.
extern "C" EMSCRIPTEN_KEEPALIVE int zeb4_web_run(const char* words, const char* dos_directory,
                                                 const char* script) {
  using namespace zeb4;
  try {
    host::HostOptions options = host::parse_command_line(split_words(words));
    options.dos_directory = dos_directory;
    platform::MachineConfig config = host::machine_config(options);
    const std::string script_text = script ? script : "";
    if (!script_text.empty()) {
      host::web::WebScriptHost page_host(host::parse_script(script_text, "script"));
      config.time_mode = platform::TimeMode::kVirtual;
      platform::Machine pc(config, &page_host);
      return host::run_magazine_guarded(pc);
    }
    host::web::WebHost page_host;
    config.time_mode = platform::TimeMode::kReal;
    platform::Machine pc(config, &page_host);
    page_host.attach(pc);
    struct ShownText {
      ~ShownText() { host::web::show_text_of(nullptr); }
    } shown_text;
    host::web::show_text_of(&pc);
    return host::run_magazine_guarded(pc);
  } catch (const platform::HostError& e) {
    zeb4::host::web::send_host_error(e.what());
    return host::kStatusHostError;
  }
}
