#include "control/main_sequence.h"

#include <algorithm>
#include <stdexcept>

#include "browser/article.h"
#include "browser/menu_tree.h"
#include "control/catalogue.h"
#include "control/container.h"
#include "control/magazine.h"
#include "control/start_at.h"
#include "music/music.h"
#include "music/sound_output.h"
#include "platform/machine.h"
#include "screen/fades.h"
#include "screen/picture.h"
#include "screen/text_mode.h"

namespace zeb4::control {

const std::string_view kModuleErrorMessage = "Error loading Module file.\n\r$";

namespace {

constexpr uint16_t kPspNoSoundWord = 0x82;  // the first word after the one blank at 81h
constexpr std::string_view kNoSoundWord = "nosb";
constexpr uint16_t kParagraphBytes = 16;

uint32_t module_offset_for(uint8_t slot) {
  return kSongOffsets[std::clamp<int>(slot, 1, kSongSlots) - 1];
}

void read_command_line(Magazine& m) {
  // Four bytes compared, case-sensitive, right after the blank that follows
  // the program name: "ZEB-4 nosb" and "ZEB-4 nosbx", not "ZEB-4  nosb".
  const uint8_t* word =
      m.pc.linear(uint32_t{m.pc.psp_segment()} * kParagraphBytes + kPspNoSoundWord);
  if (std::equal(kNoSoundWord.begin(), kNoSoundWord.end(), word)) m.program.sound_off = true;
}

// The screens of the main sequence, over the Magazine's records.
void show_picture(Magazine& m, uint32_t picture_offset, uint32_t palette_offset,
                  screen::Settle settle = screen::Settle::kWait) {
  screen::show_picture(m.pc, {picture_offset, palette_offset}, m.fades, m.fonts, m.container,
                       settle);
}

// The settling wait of the screen a start is at, the intro's `index`-th.
screen::Settle settle_for(const Magazine& m, uint8_t index) {
  return m.start.intro_screens_passed == index && m.start.path.no_settle_wait
             ? screen::Settle::kAtOnce
             : screen::Settle::kWait;
}

void set_normal_text_mode(Magazine& m) {
  m.fonts.font_choice = screen::kFontNormal;
  screen::set_text_mode(m.pc, m.fonts, m.container);
}

[[noreturn]] void load_failure_exit(Magazine& m) {
  music::free_module(m.pc, m.music);  // whatever the failed load allocated
  set_normal_text_mode(m);
  m.pc.dos_print(kModuleErrorMessage);
  // A failure ends with status 1, not the 0 of the normal end.
  m.pc.dos_exit(1);
}

void hook_timer_tick(Magazine& m) {
  m.program.saved_timer_vector = m.pc.read_vector(music::kTimerTickVector);
  m.pc.write_vector(music::kTimerTickVector, m.timer_tick_handler.packed());  // one 32-bit write
  m.program.timer_hooked = true;
}

void unhook_timer_tick(Magazine& m) {
  m.pc.write_vector(music::kTimerTickVector, m.program.saved_timer_vector);  // one 32-bit write
  m.program.timer_hooked = false;
}

void first_run(Magazine& m) {
  screen::capture_text_palette(m.pc, m.fades);
  const uint8_t passed = m.start.intro_screens_passed;
  if (passed < 1) show_picture(m, kIntroPicture1, kIntroPalette1, settle_for(m, 0));
  if (passed < 2) show_picture(m, kIntroPicture2, kIntroPalette2, settle_for(m, 1));
  if (passed < kIntroScreens) {
    browser::show_article(m.browser, {kIntroArticleOffset, kIntroArticleLength},
                          browser::ReaderMode::kReading, {m.start.intro_row, settle_for(m, 2)});
  }
  browser::main_menu(m.browser);
  sound_shut_down(m);
  m.program.song_slot = kClosingSongSlot;
  m.program.state = RunState::kClosingRun;
}

[[noreturn]] void closing_run(Magazine& m) {
  const bool started_here = m.start.closing && m.start.path.no_settle_wait;
  show_picture(m, kClosingPicture, kClosingPalette,
               started_here ? screen::Settle::kAtOnce : screen::Settle::kWait);
  browser::show_article(m.browser, {kClosingTextOffset, kClosingTextLength},
                        browser::ReaderMode::kAutoScroll);
  set_normal_text_mode(m);
  sound_shut_down(m);
  set_normal_text_mode(m);
  m.pc.dos_exit(0);
}

}  // namespace

// Every paragraph from the PSP up to the top of the stack, plus one.
void shrink_memory(platform::Machine& pc) {
  const uint16_t psp = pc.psp_segment();
  const platform::FarPtr stack = pc.stack_top();
  const auto paragraphs = uint16_t(stack.seg + stack.off / kParagraphBytes - psp + 1);
  pc.dos_resize(psp, paragraphs);  // the result is not examined
}

void start_up(Magazine& m) {
  m.pc.mouse_reset();  // the result is not used
  m.program = ProgramState{};
  shrink_memory(m.pc);
  read_command_line(m);
  check_container(m);
  // A start at an item: the song and font its way there chooses, or the
  // closing run that Esc in the main menu gives (whose text fades to the
  // palette the first run would have captured).
  if (m.start.song_slot != 0) m.program.song_slot = m.start.song_slot;
  if (m.start.font_choice != 0) m.fonts.font_choice = m.start.font_choice;
  if (m.start.closing) {
    screen::capture_text_palette(m.pc, m.fades);
    m.program.song_slot = kClosingSongSlot;
    m.program.state = RunState::kClosingRun;
  }
}

void sound_start_up(Magazine& m) {
  const bool sound = !m.program.sound_off;
  if (sound) music::detect_card(m.pc, m.music);  // ends the program if no card answers
  if (sound &&
      !music::load_module(m.pc, m.music, kContainerName, module_offset_for(m.program.song_slot))) {
    load_failure_exit(m);
  }
  m.music.mix_rate = kMixRate;
  if (sound) {
    music::start_output(m.pc, m.music);
    hook_timer_tick(m);
  }
}

void sound_shut_down(Magazine& m) {
  if (m.program.sound_off) return;
  unhook_timer_tick(m);
  music::stop_output(m.pc, m.music);
  music::free_module(m.pc, m.music);
}

void song_change(Magazine& m, uint8_t new_slot) {
  sound_shut_down(m);
  m.program.song_slot = new_slot;
  m.program.state = RunState::kBackToOptions;
  sound_start_up(m);
  // The dispatch of state 3 is the Options screen's display step, where the
  // caller goes on; the restart thus replaces the flow instead of nesting.
}

int run(Magazine& m) {
  try {
    try {
      start_up(m);
      // Each restart comes back to the top of this loop; none nests.
      for (;;) {
        sound_start_up(m);
        switch (m.program.state) {
          case RunState::kFirstRun:
            first_run(m);  // leaves state 4 for the restart
            break;
          case RunState::kClosingRun:
            closing_run(m);  // ends the program
          case RunState::kBackToOptions:
            // The restart of a song change runs inside the Options screen,
            // whose display step follows it in place (song_change): no
            // restart comes back here with state 3.
            throw std::logic_error("state 3 at the top of the main sequence");
        }
      }
    } catch (const screen::ContainerFailure&) {
      container_failure_exit(m);
    }
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace zeb4::control
