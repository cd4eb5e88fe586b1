// Drops a file onto an X11 window as a file manager does (the XDND
// protocol, version 5, with a text/uri-list), for the window tests under
// Xvfb.
//
//   zeb4_file_drop WINDOW_ID FILE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <time.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Goes into the top byte of the enter message's second long, so 5 becomes 0x05000000. The lowest
// bit stays clear, which says that the offered types are listed in the message itself.
constexpr long kXdndVersion = 5;
// Bounds the whole exchange after the position message, not each single answer.
constexpr int kTimeoutMs = 5000;

struct Atoms {
  Atom aware, enter, position, status, drop, finished, selection, action_copy, uri_list;
};

// With an empty event mask the message goes to the client that created the window. XSendEvent only
// queues it, so XFlush pushes it out at once.
void send(Display* display, Window target, Atom type, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// "file:///a%20b": the path as a URI, every byte but the unreserved ones escaped.
std::string file_uri(const std::string& path) {
  std::string uri = "file://";
  // Unsigned, so that a UTF-8 byte such as 0xC3 becomes %C3: a negative char is outside what
  // isalnum accepts and would print as more than two digits.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += char(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  // In a text/uri-list each line ends with CR LF, even when there is only one.
  return uri + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zeb4_file_drop WINDOW_ID FILE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "zeb4_file_drop: no display\n");
    return 1;
  }
  const Window target = Window(std::strtoul(argv[1], nullptr, 0));
  // The receiving program may run in another folder, so a relative FILE is made absolute before it
  // becomes a URI.
  const std::string uris = file_uri(std::filesystem::absolute(argv[2]).string());
  // The fields are filled by position, so this order must match the one in Atoms.
  Atoms a{
      XInternAtom(display, "XdndAware", False),     XInternAtom(display, "XdndEnter", False),
      XInternAtom(display, "XdndPosition", False),  XInternAtom(display, "XdndStatus", False),
      XInternAtom(display, "XdndDrop", False),      XInternAtom(display, "XdndFinished", False),
      XInternAtom(display, "XdndSelection", False), XInternAtom(display, "XdndActionCopy", False),
      XInternAtom(display, "text/uri-list", False)};
  // Never mapped: it only owns the selection and gives the target an address for its replies.
  const Window source =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // Ownership is taken before the first message, because the target's request for the file list
  // goes to the selection's owner.
  XSetSelectionOwner(display, a.selection, source, CurrentTime);

  XWindowAttributes attributes{};
  XGetWindowAttributes(display, target, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  // Position messages carry root window coordinates, so the target's centre is translated to them.
  XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);

  send(display, target, a.enter, {long(source), kXdndVersion << 24, long(a.uri_list), 0, 0});
  // The point is packed into one long, x above y: 300, 200 gives 300 * 65536 + 200 = 19661000.
  send(display, target, a.position,
       {long(source), 0, (long(x) << 16) | long(y), CurrentTime, long(a.action_copy)});
  bool dropped = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // XNextEvent blocks on an empty queue, which would keep the loop from looking at the deadline.
    if (!XPending(display)) {
      struct timespec pause {
        0, 10'000'000
      };
      nanosleep(&pause, nullptr);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ClientMessage && event.xclient.message_type == a.status && !dropped) {
      // Bit 0 of a status tells whether the target would accept a drop at this point.
      if (!(event.xclient.data.l[1] & 1)) {
        std::fprintf(stderr, "zeb4_file_drop: the window does not take the drop\n");
        return 1;
      }
      send(display, target, a.drop, {long(source), 0, CurrentTime, 0, 0});
      dropped = true;
    } else if (event.type == SelectionRequest) {
      // The window asks for the file list.
      XSelectionRequestEvent& request = event.xselectionrequest;
      // The data must be in the property before the SelectionNotify goes out, since that event
      // tells the requestor to read it. The length leaves out the string's final NUL.
      XChangeProperty(display, request.requestor, request.property, request.target, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(uris.data()),
                      int(uris.size()));
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.property = request.property;
      reply.xselection.time = request.time;
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == a.finished) {
      XCloseDisplay(display);
      return 0;
    }
  }
  std::fprintf(stderr, "zeb4_file_drop: the window did not finish the drop\n");
  return 1;
}
