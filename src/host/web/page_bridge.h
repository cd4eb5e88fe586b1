// The web host's calls into the page (zeb4-page.js). Each one hands data
// from the WebAssembly memory to the page object `Module.page`; none of them
// keeps a pointer past the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/frame.h"

namespace zeb4::host::web {

// Converts the frame to RGBA and shows it on the page's canvas.
void present_frame(const platform::Frame& frame);
// The sound card's bytes (8-bit unsigned mono) at `rate_hz`.
void send_audio(const uint8_t* samples, size_t count, uint32_t rate_hz);
void send_console(char c);
// A host error (a bad script): the page shows it.
void send_host_error(std::string_view text);
// Test mode: a script's `shot` (the frame as RGBA) and `state` (JSON text).
void send_shot(std::string_view name, const platform::Frame& frame);
void send_state(std::string_view name, std::string_view json);

// How long the page's sound lets the machine sleep without handing it a
// piece, in milliseconds: a ring it writes ahead into says how far ahead it
// writes; no sound, infinity; a chain of buffers, which plays each piece as
// its own and wakes the page as each ends, 0.
double page_sound_spacing_ms();

// Whether the page has asked for the machine's state (it gets it through
// send_state as "snapshot").
bool page_wants_snapshot();

// Yields to the browser for up to `ms` milliseconds; input wakes it early.
void wait_for_page(double ms);
// Ends a wait_for_page early (input arrived); the machine resumes once the
// page's current event handler has returned.
void wake_machine();
// Milliseconds on the page's monotonic clock.
double page_now_ms();

}  // namespace zeb4::host::web
