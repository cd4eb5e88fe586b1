// The reader's own controls in the window, kept by the host like Alt+Enter
// and Ctrl+M, so that they work on every screen and never reach the
// magazine:
//
//   Pause, Ctrl+P          pause and resume: time, music and input stand
//                          still, the sound fades, the title says "paused"
//   Ctrl+Minus, Ctrl+Plus  the volume down or up in steps (keypad too),
//                          remembered with the window's size
//   Ctrl+C                 the text screen's text to the clipboard as UTF-8
//
// and a container file dropped onto the window, which reopens the magazine
// with it.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>

#include "host/window/sdl_audio.h"
#include "host/window/sdl_video.h"
#include "platform/machine.h"

namespace zeb4::host {

enum class ReaderControl { kNone, kPause, kVolumeDown, kVolumeUp, kCopyText };

// Which of the reader's controls a key press is.
ReaderControl reader_control(SDL_Scancode key, Uint16 modifiers);

inline constexpr int kVolumeStepPercent = 10;
// The volume `steps` steps up (down when negative) from `percent`, 0 to 100.
int stepped_volume(int percent, int steps);

class ReaderControls {
 public:
  // `audio` may be null (no device).
  ReaderControls(SdlVideo& video, SdlAudio* audio) : video_(video), audio_(audio) {}

  // Takes a key press that is one of the reader's controls and returns the
  // key whose release the host swallows (the pressed one, or after a pause
  // the key that ended it); none when the key is the magazine's. A pause
  // returns when the reader resumes; closing the window meanwhile throws
  // HostStop{0}.
  std::optional<SDL_Scancode> take_key(platform::Machine& machine, const SDL_KeyboardEvent& key);
  // A file dropped onto the window: a container ends this run (HostStop{0})
  // so that the host reopens the magazine with it; anything else is refused
  // with a message and reading goes on.
  void take_drop(const char* file);
  // The container to reopen the magazine with, once; none when the run ended
  // for good.
  std::optional<std::filesystem::path> take_reopen();

  void set_volume(int percent);
  int volume() const { return volume_; }

 private:
  // Returns the key whose release the host swallows.
  SDL_Scancode pause(platform::Machine& machine, SDL_Scancode started_by);
  void copy_text(platform::Machine& machine);
  // The volume and copy keys, alike in a pause and out of one.
  void act_on(platform::Machine& machine, ReaderControl control);

  SdlVideo& video_;
  SdlAudio* audio_ = nullptr;
  int volume_ = 100;
  std::optional<std::filesystem::path> reopen_;
};

}  // namespace zeb4::host
