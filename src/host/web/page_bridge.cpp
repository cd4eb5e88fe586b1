/*
 * Carries frames, sound, text and timing between the C++ host and the page's JavaScript. The
 * wrappers at the bottom turn C++ types into pointers and numbers, and the EM_JS functions turn
 * those into typed arrays and strings for Module.page. Live frames and shots share one conversion
 * buffer, so each conversion overwrites the one before.
 */
#include "host/web/page_bridge.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "host/common/console_text.h"

// clang-format off
EM_JS(void, zeb4_page_present, (const uint8_t* rgba, int width, int height), {
  Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, zeb4_page_audio, (const uint8_t* samples, int count, int rate), {
  Module.page.audio(HEAPU8.subarray(samples, samples + count), rate);
});
EM_JS(void, zeb4_page_console, (const char* text), { Module.page.console(UTF8ToString(text)); });
EM_JS(void, zeb4_page_host_error, (const char* text), {
  Module.page.hostError(UTF8ToString(text));
});
// Unlike the subarray views used for frames and sound, slice copies the pixels, so the page can
// keep a shot after the shared buffer is overwritten.
EM_JS(void, zeb4_page_shot, (const char* name, const uint8_t* rgba, int width, int height), {
  Module.page.shot(UTF8ToString(name), HEAPU8.slice(rgba, rgba + width * height * 4), width,
                   height);
});
EM_JS(void, zeb4_page_state, (const char* name, const char* json), {
  Module.page.state(UTF8ToString(name), UTF8ToString(json));
});
// The machine's sleep: the WebAssembly stack unwinds (Asyncify), the browser
// runs, and a timer or the page's input handler (Module.page.wake) resumes it.
EM_JS(void, zeb4_page_wait, (double ms), {
  return Asyncify.handleSleep(function(wake_up) { Module.page.sleep(ms, wake_up); });
});
EM_JS(void, zeb4_page_wake, (), { Module.page.wake(); });
EM_JS(int, zeb4_page_wants_snapshot, (), { return Module.page.takeSnapshotRequest(); });
// Returned as a double so that Infinity survives; converted to an int it would become 0, which has
// its own meaning.
EM_JS(double, zeb4_page_sound_spacing_ms, (), { return Module.page.soundSpacingMs(); });
// clang-format on

namespace zeb4::host::web {
namespace {

// 0x00RRGGBB to the canvas's R, G, B, A bytes.
const std::vector<uint8_t>& to_rgba(const platform::Frame& frame) {
  // Static, so its storage is reused between frames; the returned reference holds one frame's
  // pixels only until the next call.
  static std::vector<uint8_t> rgba;
  rgba.resize(frame.rgb.size() * 4);
  uint8_t* out = rgba.data();
  // For example, 0x00123456 becomes the bytes 12 34 56 ff, the last being full opacity.
  for (uint32_t pixel : frame.rgb) {
    *out++ = static_cast<uint8_t>(pixel >> 16);
    *out++ = static_cast<uint8_t>(pixel >> 8);
    *out++ = static_cast<uint8_t>(pixel);
    *out++ = 0xff;
  }
  return rgba;
}

}  // namespace

void present_frame(const platform::Frame& frame) {
  // The page reads width * height * 4 bytes, so frame.rgb must hold at least width * height
  // pixels.
  zeb4_page_present(to_rgba(frame).data(), frame.width, frame.height);
}

void send_audio(const uint8_t* samples, size_t count, uint32_t rate_hz) {
  zeb4_page_audio(samples, static_cast<int>(count), static_cast<int>(rate_hz));
}

void send_console(char c) {
  zeb4_page_console(console_utf8(c).c_str());
}

void send_host_error(std::string_view text) {
  // UTF8ToString reads up to a NUL, which a string_view need not have; the temporary copy adds one
  // and lives until the call returns.
  zeb4_page_host_error(std::string(text).c_str());
}

void send_shot(std::string_view name, const platform::Frame& frame) {
  zeb4_page_shot(std::string(name).c_str(), to_rgba(frame).data(), frame.width, frame.height);
}

void send_state(std::string_view name, std::string_view json) {
  zeb4_page_state(std::string(name).c_str(), std::string(json).c_str());
}

double page_sound_spacing_ms() {
  return zeb4_page_sound_spacing_ms();
}

bool page_wants_snapshot() {
  return zeb4_page_wants_snapshot() != 0;
}

void wait_for_page(double ms) {
  // Page event handlers can run before this returns, so events may have been queued meanwhile.
  zeb4_page_wait(ms);
}

void wake_machine() {
  zeb4_page_wake();
}

double page_now_ms() {
  return emscripten_get_now();
}

}  // namespace zeb4::host::web
