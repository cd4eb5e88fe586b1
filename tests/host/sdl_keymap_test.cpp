// Built only with the window host.
#ifdef ZEB4_HAVE_SDL
#include "host/window/sdl_keymap.h"

#include <gtest/gtest.h>

#include "host/common/key_names.h"

namespace zeb4::host {
namespace {

TEST(SdlKeymap, MagazineKeysAndGreyKeys) {
  struct Case {
    SDL_Scancode scancode;
    uint8_t make;
    bool extended;
  };
  // Pairs that share a make code are the ones to watch when the table changes: keypad 8 and the
  // grey Up key are both 0x48, Return and keypad Enter both 0x1c. Only the extended flag keeps
  // them apart, and here it is set for the grey Up and for keypad Enter.
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01, false},      {SDL_SCANCODE_RETURN, 0x1c, false},
      {SDL_SCANCODE_SPACE, 0x39, false},       {SDL_SCANCODE_F1, 0x3b, false},
      {SDL_SCANCODE_LEFTBRACKET, 0x1a, false}, {SDL_SCANCODE_RIGHTBRACKET, 0x1b, false},
      {SDL_SCANCODE_MINUS, 0x0c, false},       {SDL_SCANCODE_EQUALS, 0x0d, false},
      {SDL_SCANCODE_KP_MINUS, 0x4a, false},    {SDL_SCANCODE_KP_PLUS, 0x4e, false},
      {SDL_SCANCODE_HOME, 0x47, true},         {SDL_SCANCODE_UP, 0x48, true},
      {SDL_SCANCODE_PAGEUP, 0x49, true},       {SDL_SCANCODE_LEFT, 0x4b, true},
      {SDL_SCANCODE_RIGHT, 0x4d, true},        {SDL_SCANCODE_END, 0x4f, true},
      {SDL_SCANCODE_DOWN, 0x50, true},         {SDL_SCANCODE_PAGEDOWN, 0x51, true},
      {SDL_SCANCODE_KP_8, 0x48, false},        {SDL_SCANCODE_KP_ENTER, 0x1c, true},
      {SDL_SCANCODE_A, 0x1e, false},           {SDL_SCANCODE_0, 0x0b, false},
  };
  for (const Case& c : cases) {
    auto code = set1_from_sdl(c.scancode);
    // The lines below dereference the result, so a key without a mapping has to stop the test
    // here.
    ASSERT_TRUE(code) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(code->make, c.make) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(code->extended, c.extended) << SDL_GetScancodeName(c.scancode);
  }
  // A key without a mapping gives an empty result, not a make code of zero.
  EXPECT_FALSE(set1_from_sdl(SDL_SCANCODE_AUDIOPLAY));
  // SDL_NUM_SCANCODES is a count, not a key. It stands for the first value out of range, which has
  // to come back empty too.
  EXPECT_FALSE(set1_from_sdl(SDL_NUM_SCANCODES));
}

TEST(SdlKeymap, NamesOfTheScriptAgreeWithTheWindow) {
  struct Case {
    const char* name;
    SDL_Scancode scancode;
  };
  const Case cases[] = {{"Esc", SDL_SCANCODE_ESCAPE},
                        {"PgDn", SDL_SCANCODE_PAGEDOWN},
                        {"KpPlus", SDL_SCANCODE_KP_PLUS},
                        {"q", SDL_SCANCODE_Q},
                        {"RBracket", SDL_SCANCODE_RIGHTBRACKET},
                        {"7", SDL_SCANCODE_7}};
  // Compares make code and extended flag in one go, so that a key named in a script reaches the
  // machine just as the same key pressed in the window does.
  for (const Case& c : cases) EXPECT_EQ(key_from_name(c.name), set1_from_sdl(c.scancode)) << c.name;
}

}  // namespace
}  // namespace zeb4::host
#endif  // ZEB4_HAVE_SDL
