#include "host/window/sdl_host.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>

#include "host/common/png_file.h"
#include "host/common/run_guarded.h"
#include "host/window/pictures_folder.h"
#include "host/window/sdl_keymap.h"
#include "host/window/sdl_window_loss.h"
#include "host/window/sharp_scale.h"
#include "io/printable.h"

namespace zeb4::host {
namespace {

using platform::Nanos;

constexpr int kSdlWaitLimitMs = 1000;
constexpr Nanos kPumpGap = 250 * platform::kNanosPerMilli;
constexpr int kMaxScreenshots = 10'000;

std::filesystem::path next_screenshot_name(const std::filesystem::path& folder) {
  for (int i = 1; i < kMaxScreenshots; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "zeb4-%04d.png", i);
    if (!std::filesystem::exists(folder / name)) return folder / name;
  }
  return folder / "zeb4-shot.png";
}

}  // namespace

SdlHost::SdlHost(SdlVideo& video, SdlAudio* audio)
    : video_(video), audio_(audio), controls_(video, audio) {
  frame_interval_ = static_cast<Nanos>(video.refresh_interval_ms() * platform::kNanosPerMilli);
  if (audio_) feed_interval_ = SdlAudio::kFeedIntervalMs * platform::kNanosPerMilli;
}

void SdlHost::attach(platform::Machine& machine) {
  machine_ = &machine;
  keys_ = KeyFeed{keyboard_of(machine)};
  last_pumped_ = last_fed_ = 0;
  next_frame_check_ = platform::kNever;
  last_present_ = -1;
  shown_any_ = false;
}

Nanos SdlHost::next_service_time() {
  if ((input_waiting_ || !pending_.empty()) && machine_) return machine_->now();
  Nanos feed = feed_interval_ == platform::kNever ? platform::kNever : last_fed_ + feed_interval_;
  return std::min({keys_.next_due(), next_frame_check_, last_pumped_ + kPumpGap, feed});
}

void SdlHost::service(platform::Machine& machine) {
  bool watched = false;  // the window system was looked at just now
  if (feed_interval_ != platform::kNever && machine.now() >= last_fed_ + feed_interval_) {
    // The sound card's bytes reach the FIFO as the clock plays them, so the
    // hand-over waits for the clock: sound comes in even steps of the feed
    // interval, however far the machine runs ahead in between.
    last_fed_ = machine.now();
    watched = wait_for_clock(machine, last_fed_);
    machine.flush_sound();
  }
  if (input_waiting_ || !pending_.empty() || machine.now() >= last_pumped_ + kPumpGap ||
      (!watched && input_ready())) {
    pump_events(machine);
  }
  keys_.run_due(machine.now());
  present_if_changed(machine, false);
}

void SdlHost::pump_events(platform::Machine& machine) {
  if (pumping_) return;
  pumping_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{pumping_};
  input_waiting_ = false;
  last_pumped_ = machine.now();
  while (!pending_.empty()) {
    SDL_Event e = pending_.front();
    pending_.pop_front();
    handle_event(machine, e);
  }
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    handle_event(machine, e);
  }
  // Destroyed by the window system: ends as a closed window does.
  if (window_lost()) throw platform::HostStop{0};
}

bool SdlHost::input_ready() {
  if (!pending_.empty() || input_waiting_) return true;
  // Without a connection to watch (Wayland), SDL has to read it.
  if (video_.input_fd() < 0) SDL_PumpEvents();
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
      video_.input_queued()) {
    return true;
  }
  if (video_.input_fd() < 0) return false;
  pollfd connection{video_.input_fd(), POLLIN, 0};
  return poll(&connection, 1, 0) > 0;
}

bool SdlHost::wait_for_input(std::chrono::steady_clock::time_point wake) {
  if (!pending_.empty() || input_waiting_) return true;
  const Nanos remaining = (wake - std::chrono::steady_clock::now()).count();
  if (remaining <= 0) return false;
  if (video_.input_fd() >= 0) {
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
        video_.input_queued()) {
      return true;
    }
    // On the window system's connection itself: asking SDL to pump costs a
    // dozen calls. A signal (SIGTERM) ends the wait too: SDL's handler has run.
    pollfd connection{video_.input_fd(), POLLIN, 0};
    timespec timeout{static_cast<time_t>(remaining / platform::kNanosPerSecond),
                     static_cast<long>(remaining % platform::kNanosPerSecond)};
    return ppoll(&connection, 1, &timeout, nullptr) != 0;
  }
  // Whole milliseconds, rounded up: at most a millisecond late, which the
  // machine's clock absorbs.
  auto ms = static_cast<int>(std::min<Nanos>(
      (remaining + platform::kNanosPerMilli - 1) / platform::kNanosPerMilli, kSdlWaitLimitMs));
  SDL_Event e;
  if (!SDL_WaitEventTimeout(&e, ms)) return false;
  pending_.push_back(e);
  return true;
}

bool SdlHost::wait_for_clock(platform::Machine& machine, Nanos t) {
  const auto wake = machine.real_time_point(t);
  if (wake <= std::chrono::steady_clock::now()) return false;
  while (wait_for_input(wake)) {
    if (pumping_) {
      // Input is being handled further up; only the clock is waited for.
      std::this_thread::sleep_until(wake);
      return true;
    }
    pump_events(machine);
    keys_.run_due(machine.now());
  }
  return true;
}

void SdlHost::present_if_changed(platform::Machine& machine, bool force) {
  const Nanos now = machine.now();
  const uint64_t generation = machine.display_generation();
  const bool changed = !shown_any_ || generation != shown_generation_;
  if (!force && !changed) {
    // A still picture is checked at sleeps only; a blinking one when it flips.
    next_frame_check_ = machine.next_display_flip();
    return;
  }
  if (!force && last_present_ >= 0 && now < last_present_ + frame_interval_) {
    next_frame_check_ = last_present_ + frame_interval_;
    return;
  }
  // The machine may run ahead of the clock; the frame is shown when its
  // time has come, not early.
  wait_for_clock(machine, now);
  machine.render(frame_);
  video_.present(frame_);
  shown_generation_ = generation;
  shown_any_ = true;
  last_present_ = now;
  next_frame_check_ = now + frame_interval_;
  ++frames_presented_;
}

void SdlHost::handle_event(platform::Machine& machine, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      throw platform::HostStop{0};
    case SDL_WINDOWEVENT:
      if (!video_.take_window_event(e.window)) throw platform::HostStop{0};
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      present_if_changed(machine, true);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      // The machine repeats held keys itself, at the keyboard's own rate.
      if (e.key.repeat) break;
      SDL_Scancode sc = e.key.keysym.scancode;
      // The host's own keys reach the machine neither pressed nor released.
      if (down && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
          (e.key.keysym.mod & KMOD_ALT)) {
        video_.toggle_fullscreen();
        swallowed_release_ = sc;
        break;
      }
      if (down && sc == SDL_SCANCODE_M && (e.key.keysym.mod & KMOD_CTRL)) {
        toggle_mute();
        swallowed_release_ = sc;
        break;
      }
      if (down) {
        if (const auto swallow = controls_.take_key(machine, e.key)) {
          swallowed_release_ = *swallow;
          break;
        }
      }
      if (!down && sc == swallowed_release_) {
        swallowed_release_ = SDL_SCANCODE_UNKNOWN;
        break;
      }
      if (sc == SDL_SCANCODE_F12) {
        if (down) write_screenshot(machine);
        break;
      }
      // The event's own time stamp keeps the hold as long as the reader's,
      // however late the event is taken.
      if (auto code = set1_from_sdl(sc)) {
        keys_.key(*code, down, Nanos{e.key.timestamp} * platform::kNanosPerMilli, machine.now());
      }
      break;
    }
    case SDL_DROPFILE:
      controls_.take_drop(e.drop.file);
      break;
    case SDL_MOUSEMOTION: {
      VirtualPoint p = video_.to_virtual_screen(e.motion.x, e.motion.y);
      machine.mouse_move_to(p.x, p.y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) {
        machine.mouse_button(e.button.button == SDL_BUTTON_LEFT ? 0 : 1,
                             e.type == SDL_MOUSEBUTTONDOWN);
      }
      break;
    case SDL_MOUSEWHEEL: {
      int notches = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // SDL counts a turn away from the user as positive: that is Up.
      if (notches != 0) {
        keys_.turn_wheel(-notches, machine.now());
      }
      break;
    }
    default:
      break;
  }
}

void SdlHost::toggle_mute() {
  muted_ = !muted_;
  if (audio_) audio_->set_muted(muted_);
  video_.show_muted(muted_);
}

void SdlHost::write_screenshot(platform::Machine& machine) {
  platform::Frame frame;
  machine.render(frame);
  std::filesystem::path name = next_screenshot_name(pictures_folder());
  try {
    // As the reader sees it: at 4:3, with square pixels.
    write_png(name, reader_view(frame));
    std::cerr << "zeb4: screen written to " << name.string() << '\n';
  } catch (const platform::HostError& e) {
    // A failed screenshot must not end the magazine.
    std::cerr << "zeb4: " << e.what() << '\n';
  }
}

void SdlHost::sleep_until(Nanos deadline) {
  if (!machine_ || !pending_.empty() || input_waiting_) return;
  present_if_changed(*machine_, false);
  // The wait ends early for a frame that changed too soon after the last.
  const Nanos until = std::min(deadline, next_frame_check_);
  if (wait_for_input(machine_->real_time_point(until))) input_waiting_ = true;
}

void SdlHost::audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz, Nanos) {
  if (audio_) audio_->push(samples, count, rate_hz);
}

void SdlHost::console_out(char c) {
  console_.put(c);
}

namespace {

// SDL falls back to drivers that draw nowhere; a window nobody can see is
// no display, unless such a driver was asked for by name.
bool draws_nowhere() {
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  return (driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
         !SDL_getenv("SDL_VIDEODRIVER");
}

}  // namespace

void open_display() {
  // A display that is named but does not answer is looked at once more
  // after a moment: on a machine that is busy starting one, the first look
  // can miss it. The second look at an X display asks for X11 by name, so
  // that a failure says why in SDL's words.
  const char* x11 = SDL_getenv("DISPLAY");
  const bool x11_named = x11 && *x11;
  const bool named = x11_named || SDL_getenv("WAYLAND_DISPLAY");
  for (int look = 0;; ++look) {
    const bool x11_asked = look == 1 && x11_named;
    if (x11_asked) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      throw platform::HostError(std::string("no display: ") +
                                (x11_asked ? std::string("X11 at ") + x11 + ": " : "") +
                                SDL_GetError() + " (use --headless to run without a window)");
    }
    if (!draws_nowhere()) return;
    SDL_Quit();
    if (look == 0 && named) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      continue;
    }
    throw platform::HostError(
        "no display: neither X11 nor Wayland answers (DISPLAY, WAYLAND_DISPLAY); use "
        "--headless to run without a window");
  }
}

int run_window(const HostOptions& options) {
  open_display();
  struct SdlQuit {
    ~SdlQuit() { SDL_Quit(); }
  } quit_sdl;
  int status = 0;
  {
    SdlVideo video(options);
    // --volume wins over the level the last window closed with.
    const int volume =
        options.volume_given ? options.volume : video.remembered_volume().value_or(options.volume);
    std::unique_ptr<SdlAudio> audio;
    std::string no_audio_why;
    if (!options.no_sound_card) audio = SdlAudio::open(volume, no_audio_why);
    SdlHost host(video, audio.get());
    host.controls().set_volume(volume);
    HostOptions run = options;
    // A container dropped onto the window ends a run and opens the next.
    for (bool again = true; again;) {
      platform::MachineConfig config = machine_config(run);
      config.time_mode = platform::TimeMode::kReal;
      config.sound_card_present = audio != nullptr;
      platform::Machine pc(config, &host);
      host.attach(pc);
      // --start-at puts the reader at its item once; a dropped container
      // opens at its beginning.
      status = run_magazine_guarded(pc, run.start);
      run.start = {};
      const auto next = host.controls().take_reopen();
      again = next.has_value();
      if (next) {
        std::cerr << "zeb4: opening " << io::printable_name(next->string()) << '\n';
        run.container = *next;
      }
    }
    if (audio) audio->finish();
    host.console().end_line();
    // The magazine has just said it found no card; say why, and how to read
    // without sound. A magazine run with "nosb" never looks for the card.
    if (!audio && !options.no_sound_card && status == kStatusMagazineFailure) {
      std::cerr << "zeb4: no audio device (" << no_audio_why
                << "); to read without sound run \"zeb4 nosb\" (or scripts/run nosb)\n";
    }
    if (options.report) {
      std::fprintf(stderr, "zeb4: %llu frames presented, renderer %s\n",
                   static_cast<unsigned long long>(host.frames_presented()),
                   video.renderer_name().c_str());
    }
    if (options.report && audio) audio->print_report(stderr);
  }
  std::cout.flush();
  return status;
}

}  // namespace zeb4::host
