/*
 * Runs the magazine again and again in one window, with one audio device kept open across runs.
 * Each pass asks the session's hooks for a run, builds a new host, link and machine for it, and
 * hands the way it ended back to the hooks to get the next. The machine's service calls also poll
 * for a stop, which leaves the run as an exception that unwinds the magazine before the machine
 * under it. A host stop is not caught per run, so it ends the whole session.
 */
#include "host/window/sdl_window_session.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "control/magazine.h"
#include "control/main_sequence.h"
#include "host/window/sdl_host.h"
#include "platform/host_link.h"

namespace zeb4::host {

namespace {

using platform::Nanos;

constexpr Nanos kPollInterval = kSessionPollMs * platform::kNanosPerMilli;
constexpr uint32_t kTextMemory = 0xb8000;
constexpr int kColumns = 80, kRows = 25;
constexpr uint8_t kTitleAttribute = 0x70;    // black on light grey
constexpr uint8_t kMessageAttribute = 0x1f;  // white on blue
constexpr uint8_t kCursorHidden = 0x20;      // cursor start register: bit 5 turns it off

// Thrown through the magazine when the session stops a run; nothing below
// catches it.
struct RunStopped {};

// The window host of one run, polled for the session's stop in between.
class StoppableLink : public platform::HostLink {
 public:
  using StopNow = std::function<bool(platform::Machine&, const control::Magazine*)>;
  StoppableLink(SdlHost& host, const StopNow& stop_now) : host_(host), stop_now_(stop_now) {}
  void show(const control::Magazine* magazine) { magazine_ = magazine; }

  // The earlier of the two times, so a stop is noticed even while the host has nothing due for
  // long.
  Nanos next_service_time() override { return std::min(host_.next_service_time(), next_poll_); }
  void service(platform::Machine& machine) override {
    if (machine.now() >= next_poll_) {
      // Counted from now rather than from the missed time, so a late call brings no burst of
      // polls: one at 47 ms sets the next for 67 ms.
      next_poll_ = machine.now() + kPollInterval;
      if (stop_now_ && stop_now_(machine, magazine_)) {
        // The card's stream ends here: the next run's sound is a new one.
        host_.audio_out(nullptr, 0, 0, machine.now());
        throw RunStopped{};
      }
    }
    host_.service(machine);
  }
  void sleep_until(Nanos deadline) override { host_.sleep_until(deadline); }
  void audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz, Nanos first) override {
    host_.audio_out(samples, count, rate_hz, first);
  }
  void console_out(char c) override { host_.console_out(c); }

 private:
  SdlHost& host_;
  // A reference to the caller's hook, which has to outlive the link.
  const StopNow& stop_now_;
  const control::Magazine* magazine_ = nullptr;
  Nanos next_poll_ = 0;
};

// One run in the window; how it ended.
RunEnd run_once(const HostOptions& options, const SessionRun& run, SdlVideo& video, SdlAudio* audio,
                const SessionHooks& hooks) {
  SdlHost host(video, audio);
  StoppableLink link(host, hooks.stop_now);
  HostOptions run_options = options;
  run_options.dos_directory = run.dos_directory;
  platform::MachineConfig config = machine_config(run_options);
  config.time_mode = platform::TimeMode::kReal;
  // Follows the device that was really opened, so when opening fails the magazine runs on a
  // machine without a card.
  config.sound_card_present = audio != nullptr;
  // Declared after the link it points to, so it is destroyed first.
  platform::Machine pc(config, &link);
  host.attach(pc);
  try {
    if (!run.message.empty()) {
      show_message_screen(pc, run.message);
      // Not reached in practice: the message screen loops until an exception leaves it.
      return RunEnd::kStopped;
    }
    control::Magazine magazine(pc, run.start);
    link.show(&magazine);
    const int status = control::run(magazine);
    host.console().end_line();
    return status == 0 ? RunEnd::kMagazineEnded : RunEnd::kMagazineFailed;
  } catch (const RunStopped&) {
    return RunEnd::kStopped;
  } catch (const platform::ProgramExit& e) {
    host.console().end_line();
    return e.status == 0 ? RunEnd::kMagazineEnded : RunEnd::kMagazineFailed;
  }
}

}  // namespace

void show_message_screen(platform::Machine& pc, const std::vector<std::string>& lines) {
  pc.video_set_mode(0x03);
  pc.video_set_cursor_shape(kCursorHidden, 0);
  uint8_t* cells = pc.linear(kTextMemory);
  for (int row = 0; row < kRows; ++row) {
    const std::string text = size_t(row) < lines.size() ? lines[size_t(row)] : std::string();
    for (int column = 0; column < kColumns; ++column) {
      // Two bytes a cell, character then attribute: row 1, column 2 is at 2 * (80 + 2) = 164.
      // Short lines and missing rows are filled with blanks, so the colours cover the whole
      // screen.
      uint8_t* cell = cells + 2 * (row * kColumns + column);
      cell[0] = size_t(column) < text.size() ? uint8_t(text[size_t(column)]) : ' ';
      cell[1] = row == 0 ? kTitleAttribute : kMessageAttribute;
    }
  }
  for (;;) pc.bios_key_read();  // keys do nothing; the session stops the run
}

int run_window_session(const HostOptions& options, const SessionHooks& hooks) {
  open_display();
  struct SdlQuit {
    // Declared before the window and the audio, so SDL shuts down only after both are destroyed,
    // also when an exception leaves the session.
    ~SdlQuit() { SDL_Quit(); }
  } quit_sdl;
  SdlVideo video(options);
  std::unique_ptr<SdlAudio> audio;
  std::string no_audio_why;
  if (!options.no_sound_card) audio = SdlAudio::open(options.volume, no_audio_why);
  if (!audio && !options.no_sound_card) {
    std::fprintf(stderr,
                 "zeb4-tool preview: no audio device (%s); add nosb to read without sound\n",
                 no_audio_why.c_str());
  }
  // No run has ended yet; the first call just passes kStopped.
  std::optional<SessionRun> run = hooks.next(RunEnd::kStopped);
  try {
    while (run) {
      const RunEnd end = run_once(options, *run, video, audio.get(), hooks);
      run = hooks.next(end);
    }
  } catch (const platform::HostStop& stop) {  // the window was closed
    if (audio) audio->finish();
    return stop.status;
  }
  if (audio) audio->finish();
  return 0;
}

}  // namespace zeb4::host
