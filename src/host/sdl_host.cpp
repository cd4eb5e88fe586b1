/*
 * Drives the machine from a real window. service() hands input to the machine and presents a
 * changed frame, while sleep_until() idles until a deadline or until input arrives. The two share
 * pending_ and input_waiting_: a sleep never handles input itself but leaves it, or a note of it,
 * for the next service(). The machine must be attached before it runs, because a sleep reads its
 * clock. run_window() sets up SDL, video, audio, host and machine in that order and takes them
 * down in reverse.
 */
#include "host/sdl_host.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>

#include "host/png_file.h"
#include "host/program.h"
#include "host/sdl_keymap.h"
#include "host/sharp_scale.h"
#include "host/wav_writer.h"

namespace zeb4::host {
namespace {

using platform::Nanos;

// Caps one wait in SDL, so a sleep can end before its deadline: with 5 s remaining it returns
// after 1 s if no event comes.
constexpr int kSdlWaitLimitMs = 1000;
constexpr Nanos kShortSleep = 4 * platform::kNanosPerMilli;
// The bound is exclusive, so the numbers run from 0001 to 9999 and always fit the four digits of
// the name.
constexpr int kMaxScreenshots = 10'000;

// Takes the lowest free number in the current directory, so a gap is filled first: with 0001 and
// 0003 present the next shot is 0002. Once all are taken, further shots share the fallback name.
std::filesystem::path next_screenshot_name() {
  for (int i = 1; i < kMaxScreenshots; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "zeb4-%04d.png", i);
    if (!std::filesystem::exists(name)) return name;
  }
  return "zeb4-shot.png";
}

// The returned function refers to the machine and does not own it, so it must not be kept beyond
// the machine's life. Press and release send the same make code and differ only in the flag.
KeyHolds::Send send_key(platform::Machine& machine) {
  return [&machine](KeyCode code, bool down) { machine.key_event(code.make, down, code.extended); };
}

}  // namespace

// The refresh rate is read once, here: 60 Hz gives 16,666,666 ns. Moving the window to another
// display later does not change the interval.
SdlHost::SdlHost(SdlVideo& video, SdlAudio* audio) : video_(video), audio_(audio) {
  frame_interval_ = static_cast<Nanos>(video.refresh_interval_ms() * platform::kNanosPerMilli);
}

// Waiting input makes the service due at once. Otherwise it is due at the next pump or the next
// key release, whichever comes first; next_pump_ starts at 0, so the first service is not delayed.
Nanos SdlHost::next_service_time() {
  if ((input_waiting_ || !pending_.empty()) && machine_) return machine_->now();
  return std::min(next_pump_, holds_.next_release());
}

void SdlHost::service(platform::Machine& machine) {
  input_waiting_ = false;
  while (!pending_.empty()) {
    // The event is copied and removed before it is handled, because handle_event() may leave by
    // throwing HostStop. These events were taken from SDL's queue during a sleep, so they go
    // before anything still queued there.
    SDL_Event e = pending_.front();
    pending_.pop_front();
    handle_event(machine, e);
  }
  holds_.release_due(machine.now(), send_key(machine));
  // One pump of the window system, then whatever it queued.
  SDL_PumpEvents();
  SDL_Event e;
  // SDL_PeepEvents does not pump by itself, so this loop ends once the events already gathered are
  // used up.
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    handle_event(machine, e);
  }
  present_if_changed(machine, false);
  // Counted from now rather than from the previous due time, so a late service is not followed by
  // a burst of others catching up.
  next_pump_ = machine.now() + frame_interval_;
}

// The generation number tells whether the screen changed since the last present, which saves
// rendering an unchanged one. shown_any_ lets the first frame through even if its generation
// equals the initial 0.
void SdlHost::present_if_changed(platform::Machine& machine, bool force) {
  uint64_t generation = machine.display_generation();
  bool changed = !shown_any_ || generation != shown_generation_;
  if (!force && !changed) return;
  machine.render(frame_);
  video_.present(frame_);
  shown_generation_ = generation;
  shown_any_ = true;
  ++frames_presented_;
}

void SdlHost::handle_event(platform::Machine& machine, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      throw platform::HostStop{0};
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw platform::HostStop{0};
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The machine's picture is the same, so the last uploaded frame is drawn again without
        // rendering.
        video_.redraw();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // A reset can lose what the textures held, so the frame is rendered and uploaded again
      // although its generation is unchanged.
      present_if_changed(machine, true);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      // The machine repeats held keys itself, at the keyboard's own rate.
      if (e.key.repeat) break;
      SDL_Scancode sc = e.key.keysym.scancode;
      if (down && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
          (e.key.keysym.mod & KMOD_ALT)) {
        video_.toggle_fullscreen();
        // The machine never saw this Enter go down, so its release must be withheld too, or it
        // would get a release without a press.
        swallow_enter_release_ = true;
        break;
      }
      if (!down && swallow_enter_release_ &&
          (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
        swallow_enter_release_ = false;
        break;
      }
      // Both press and release stop here, so F12 does not reach the machine although the key map
      // has a code for it.
      if (sc == SDL_SCANCODE_F12) {
        if (down) write_screenshot(machine);
        break;
      }
      // Keys without a code are dropped. The rest go through holds_, and releases that fall due
      // there are sent by service().
      if (auto code = set1_from_sdl(sc)) holds_.key(*code, down, machine.now(), send_key(machine));
      break;
    }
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
      // A flipped wheel reports the opposite sign, so this restores the physical direction.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // SDL counts a turn away from the user as positive: that is Up.
      if (notches != 0) {
        holds_.turn_wheel(-notches, machine.now(), send_key(machine), watch_of(machine));
      }
      break;
    }
    default:
      break;
  }
}

// Renders into a frame of its own, so the shot shows the screen as it is now and leaves the record
// of what was presented alone.
void SdlHost::write_screenshot(platform::Machine& machine) {
  platform::Frame frame;
  machine.render(frame);
  std::filesystem::path name = next_screenshot_name();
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
  Nanos remaining = deadline - machine_->now();
  if (remaining <= 0) return;
  // Asking the window system for events costs a dozen system calls; short
  // sleeps (the magazine's pacing waits) just sleep, and the next long one
  // or the next service sees the input.
  if (remaining < kShortSleep) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(remaining));
    return;
  }
  // Events already read from the connection would not wake a poll on it, so both queues are
  // checked before waiting.
  if (video_.input_fd() >= 0) {
    // Anything already queued wakes at once; otherwise wait on the window
    // system's connection itself.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
        video_.input_queued()) {
      input_waiting_ = true;
      return;
    }
    pollfd connection{video_.input_fd(), POLLIN, 0};
    timespec timeout{static_cast<time_t>(remaining / platform::kNanosPerSecond),
                     static_cast<long>(remaining % platform::kNanosPerSecond)};
    // A timeout gives 0 and an interrupted wait a negative result; both just end the sleep.
    if (ppoll(&connection, 1, &timeout, nullptr) > 0) input_waiting_ = true;
    return;
  }
  // Whole milliseconds, rounded up: one wake-up per sleep, at most a
  // millisecond late, which the machine's clock absorbs.
  auto ms = static_cast<int>(std::min<Nanos>(
      (remaining + platform::kNanosPerMilli - 1) / platform::kNanosPerMilli, kSdlWaitLimitMs));
  SDL_Event e;
  // SDL has taken this event off its queue, so it must be kept here or it would be lost.
  if (SDL_WaitEventTimeout(&e, ms)) pending_.push_back(e);
}

void SdlHost::audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz, Nanos) {
  if (audio_) audio_->push(samples, count, rate_hz);
}

void SdlHost::console_out(char c) {
  console_.put(c);
}

int run_window(const HostOptions& options) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    throw platform::HostError(std::string("no display: ") + SDL_GetError() +
                              " (use --headless to run without a window)");
  }
  // SDL falls back to drivers that draw nowhere; a window nobody can see is
  // no display, unless such a driver was asked for by name.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
      !SDL_getenv("SDL_VIDEODRIVER")) {
    // The guard below does not exist yet, so SDL has to be shut down by hand before throwing.
    SDL_Quit();
    throw platform::HostError(
        "no display: neither X11 nor Wayland answers (DISPLAY, WAYLAND_DISPLAY); use "
        "--headless to run without a window");
  }
  // Declared before the block that holds the video, audio and host, so SDL_Quit runs after their
  // destructors, also when an exception leaves the function.
  struct SdlQuit {
    ~SdlQuit() { SDL_Quit(); }
  } quit_sdl;
  int status = 0;
  {
    SdlVideo video(options);
    std::unique_ptr<SdlAudio> audio = options.no_sound_card ? nullptr : SdlAudio::open();
    SdlHost host(video, audio.get());
    platform::MachineConfig config = machine_config(options);
    config.time_mode = platform::TimeMode::kReal;
    // The card follows the device actually opened: with none, or with sound switched off, the
    // machine has no card.
    config.sound_card_present = audio != nullptr;
    {
      platform::Machine pc(config, &host);
      host.attach(pc);
      status = run_magazine_guarded(pc);
    }
    host.console().end_line();
    if (options.report) {
      std::fprintf(stderr, "zeb4: %llu frames presented, renderer %s\n",
                   static_cast<unsigned long long>(host.frames_presented()),
                   video.renderer_name().c_str());
    }
    if (options.report && audio) {
      ResamplerStats s = audio->stats();
      // Samples divided by rate give the buffer's length: 512 at 48,000 Hz is about 10.7 ms.
      double device_ms = 1000.0 * audio->spec().samples / audio->spec().freq;
      double fifo_ms = 1000.0 * s.mean_fill / WavWriter::kDefaultRateHz;
      std::fprintf(stderr,
                   "zeb4: audio %d Hz, device buffer %u frames (%.1f ms), FIFO %.1f ms "
                   "(target %d ms): latency about %.0f ms; underruns %llu, dropped %llu, "
                   "ratio %.5f\n",
                   audio->spec().freq, unsigned{audio->spec().samples}, device_ms, fifo_ms,
                   SdlAudio::kTargetFillMs, fifo_ms + device_ms,
                   static_cast<unsigned long long>(s.underruns),
                   static_cast<unsigned long long>(s.dropped), s.ratio_correction);
    }
  }
  std::cout.flush();
  return status;
}

}  // namespace zeb4::host
