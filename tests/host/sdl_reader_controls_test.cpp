// Built only with the window host.
#ifdef ZEB4_HAVE_SDL
#include "host/window/sdl_reader_controls.h"

#include <gtest/gtest.h>

namespace zeb4::host {
namespace {

TEST(ReaderControls, KeysAndTheirControls) {
  struct Case {
    SDL_Scancode key;
    Uint16 modifiers;
    ReaderControl control;
  };
  // Either Ctrl key will do, and Shift beside it does no harm: on many layouts plus is Shift with
  // the equals key. Alt does rule a control out, since Windows reports AltGr as left Ctrl with
  // right Alt, and typing a character with AltGr must not copy text.
  const Case cases[] = {
      {SDL_SCANCODE_PAUSE, KMOD_NONE, ReaderControl::kPause},
      {SDL_SCANCODE_P, KMOD_LCTRL, ReaderControl::kPause},
      {SDL_SCANCODE_P, KMOD_NONE, ReaderControl::kNone},  // the magazine's P
      {SDL_SCANCODE_MINUS, KMOD_RCTRL, ReaderControl::kVolumeDown},
      {SDL_SCANCODE_KP_MINUS, KMOD_LCTRL, ReaderControl::kVolumeDown},
      {SDL_SCANCODE_EQUALS, KMOD_LCTRL | KMOD_LSHIFT, ReaderControl::kVolumeUp},
      {SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, ReaderControl::kVolumeUp},
      {SDL_SCANCODE_MINUS, KMOD_NONE, ReaderControl::kNone},  // Options' song key
      {SDL_SCANCODE_C, KMOD_LCTRL, ReaderControl::kCopyText},
      {SDL_SCANCODE_C, KMOD_LCTRL | KMOD_RALT, ReaderControl::kNone},  // AltGr
      {SDL_SCANCODE_M, KMOD_LCTRL, ReaderControl::kNone},              // the host's mute, not these
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reader_control(c.key, c.modifiers), c.control)
        << SDL_GetScancodeName(c.key) << " with modifiers " << c.modifiers;
  }
}

TEST(ReaderControls, VolumeStepsStayOnTensWithinZeroToOneHundred) {
  struct Case {
    int percent, steps, expected;
  };
  // A value between two tens goes to the next ten in the direction of the step, so 35 becomes 40
  // or 30, not 45 or 25. The result is then held within the range: 90 with three steps up would be
  // 120 and ends at 100.
  const Case cases[] = {
      {100, +1, 100}, {100, -1, 90}, {0, -1, 0}, {0, +1, 10},
      {35, +1, 40},   {35, -1, 30},  {5, -1, 0}, {90, +3, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stepped_volume(c.percent, c.steps), c.expected) << c.percent << " " << c.steps;
  }
}

}  // namespace
}  // namespace zeb4::host
#endif
