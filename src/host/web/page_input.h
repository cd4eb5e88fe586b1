// Keyboard, mouse, wheel and touch from the page, through emscripten's HTML5
// callbacks, as PageEvents for the web host. Keys map through the one key
// table every host shares (KeyboardEvent.code to set-1); the pointer maps
// onto the mouse driver's virtual screen as in the window.
#pragma once

namespace zeb4::host::web {

class WebHost;

void listen_to_page(WebHost& host);
void stop_listening_to_page();

}  // namespace zeb4::host::web
