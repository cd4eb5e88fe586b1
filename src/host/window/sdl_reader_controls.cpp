#include "host/window/sdl_reader_controls.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <system_error>
#include <vector>

#include "control/catalogue.h"
#include "host/common/screen_text.h"
#include "host/window/sdl_window_loss.h"
#include "io/printable.h"

namespace zeb4::host {
namespace {

// A window the window system destroys sends nothing that ends a wait for
// events (its loss is taken by an event filter), so a pause looks for it
// this often.
constexpr int kPauseLookMs = 100;

// The next event, waiting up to kPauseLookMs for one: on the window
// system's connection where there is one, since SDL's own wait wakes itself
// through the window, which fails once the window is gone.
bool next_event(const SdlVideo& video, SDL_Event& e) {
  if (SDL_PollEvent(&e)) return true;
  if (video.input_fd() < 0) return SDL_WaitEventTimeout(&e, kPauseLookMs) != 0;
  if (!video.input_queued()) {
    pollfd connection{video.input_fd(), POLLIN, 0};
    poll(&connection, 1, kPauseLookMs);
  }
  return SDL_PollEvent(&e) != 0;
}

}  // namespace

ReaderControl reader_control(SDL_Scancode key, Uint16 modifiers) {
  if (key == SDL_SCANCODE_PAUSE) return ReaderControl::kPause;
  // Ctrl alone: AltGr may come as Ctrl+Alt, and types characters.
  if (!(modifiers & KMOD_CTRL) || (modifiers & KMOD_ALT)) return ReaderControl::kNone;
  switch (key) {
    case SDL_SCANCODE_P:
      return ReaderControl::kPause;
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS:
      return ReaderControl::kVolumeDown;
    case SDL_SCANCODE_EQUALS:  // the key that types '+' with Shift
    case SDL_SCANCODE_KP_PLUS:
      return ReaderControl::kVolumeUp;
    case SDL_SCANCODE_C:
      return ReaderControl::kCopyText;
    default:
      return ReaderControl::kNone;
  }
}

int stepped_volume(int percent, int steps) {
  // Back onto the steps first, so that a --volume of 35 goes to 40 or 30.
  int step = percent / kVolumeStepPercent;
  if (steps < 0 && percent % kVolumeStepPercent != 0) ++step;
  return std::clamp((step + steps) * kVolumeStepPercent, 0, kLargestVolumePercent);
}

void ReaderControls::set_volume(int percent) {
  volume_ = std::clamp(percent, 0, kLargestVolumePercent);
  if (audio_) audio_->set_volume(volume_);
  video_.show_volume(volume_);
}

std::optional<SDL_Scancode> ReaderControls::take_key(platform::Machine& machine,
                                                     const SDL_KeyboardEvent& key) {
  const SDL_Scancode pressed = key.keysym.scancode;
  const ReaderControl control = reader_control(pressed, key.keysym.mod);
  if (control == ReaderControl::kNone) return std::nullopt;
  if (control == ReaderControl::kPause) return pause(machine, pressed);
  act_on(machine, control);
  return pressed;
}

void ReaderControls::act_on(platform::Machine& machine, ReaderControl control) {
  switch (control) {
    case ReaderControl::kVolumeDown:
      set_volume(stepped_volume(volume_, -1));
      break;
    case ReaderControl::kVolumeUp:
      set_volume(stepped_volume(volume_, +1));
      break;
    case ReaderControl::kCopyText:
      copy_text(machine);
      break;
    case ReaderControl::kNone:
    case ReaderControl::kPause:
      break;
  }
}

SDL_Scancode ReaderControls::pause(platform::Machine& machine, SDL_Scancode started_by) {
  if (audio_) audio_->set_paused(true);  // fades out
  video_.show_paused(true);
  const auto start = std::chrono::steady_clock::now();
  // However the pause ends (a resume, a dropped container, the window
  // closed), the sound and the title come back and the clock takes none of it.
  struct Resume {
    ReaderControls& controls;
    platform::Machine& machine;
    std::chrono::steady_clock::time_point start;
    ~Resume() {
      machine.hold_clock(std::chrono::steady_clock::now() - start);
      // A window the window system destroyed takes no title any more.
      if (!window_lost()) controls.video_.show_paused(false);
      if (controls.audio_) controls.audio_->set_paused(false);
    }
  } resume{*this, machine, start};
  // The machine takes no input while paused; releases of keys it holds are
  // handed back afterwards, so that none stays held.
  std::vector<SDL_Event> releases;
  std::vector<SDL_Scancode> pressed_here;
  SDL_Scancode resumed_by = SDL_SCANCODE_UNKNOWN;
  bool paused = true;
  while (paused) {
    SDL_Event e;
    if (window_lost()) throw platform::HostStop{0};
    if (!next_event(video_, e)) continue;
    switch (e.type) {
      case SDL_QUIT:
        throw platform::HostStop{0};
      case SDL_WINDOWEVENT:
        if (!video_.take_window_event(e.window)) throw platform::HostStop{0};
        break;
      case SDL_DROPFILE:
        take_drop(e.drop.file);  // a container throws HostStop{0}
        break;
      case SDL_KEYDOWN: {
        if (e.key.repeat) break;
        const SDL_Scancode sc = e.key.keysym.scancode;
        pressed_here.push_back(sc);
        if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)) {
          video_.toggle_fullscreen();
          break;
        }
        const ReaderControl control = reader_control(sc, e.key.keysym.mod);
        if (control == ReaderControl::kPause) {
          resumed_by = sc;
          paused = false;
        }
        act_on(machine, control);
        break;
      }
      case SDL_KEYUP: {
        const SDL_Scancode sc = e.key.keysym.scancode;
        if (sc == resumed_by) resumed_by = SDL_SCANCODE_UNKNOWN;  // released already
        const bool pressed_while_paused =
            std::find(pressed_here.begin(), pressed_here.end(), sc) != pressed_here.end();
        if (sc != started_by && !pressed_while_paused) releases.push_back(e);
        if (sc == started_by) started_by = SDL_SCANCODE_UNKNOWN;
        break;
      }
      default:
        break;
    }
  }
  for (SDL_Event& e : releases) SDL_PushEvent(&e);
  // The release still to come: of the key that resumed, else of the one
  // that paused.
  return resumed_by != SDL_SCANCODE_UNKNOWN ? resumed_by : started_by;
}

void ReaderControls::copy_text(platform::Machine& machine) {
  const std::string text = screen_text(machine);
  if (text.empty()) {
    std::cerr << "zeb4: this screen is a picture; there is no text to copy\n";
    return;
  }
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    std::cerr << "zeb4: the text was not copied: " << SDL_GetError() << '\n';
    return;
  }
  std::cerr << "zeb4: the screen's text is on the clipboard\n";
}

void ReaderControls::take_drop(const char* file) {
  std::filesystem::path path = file ? file : "";
  SDL_free(const_cast<char*>(file));
  std::error_code error;
  const bool regular = !path.empty() && std::filesystem::is_regular_file(path, error);
  const uintmax_t bytes = regular ? std::filesystem::file_size(path, error) : 0;
  if (!regular || error || bytes < control::kContainerBytes) {
    std::cerr << "zeb4: " << io::printable_name(path.string())
              << " is not a magazine (a container is a file of at least "
              << control::kContainerBytes << " bytes); reading goes on\n";
    return;
  }
  reopen_ = std::move(path);
  throw platform::HostStop{0};
}

std::optional<std::filesystem::path> ReaderControls::take_reopen() {
  std::optional<std::filesystem::path> next = std::move(reopen_);
  reopen_.reset();
  return next;
}

}  // namespace zeb4::host
