// Start-up, the command line, the container check and the failure exits.
#include "control/main_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "control/container.h"
#include "control/run.h"
#include "fixture.h"
#include "music/sound_output.h"

namespace zeb4::test {
namespace {

// Runs start-up and the ways it can fail on fresh machines. Some tests call start_up,
// sound_start_up and sound_shut_down in that order and look at the state between them; others call
// run and check the exit status, the console text and what is left hooked or playing. Tests that
// damage or remove the container do so in a temporary directory of their own and delete it at the
// end.
TEST(MainSequence, NoSoundIsTheFourBytesAfterOneBlank) {
  struct Case {
    const char* tail;
    bool sound_off;
  };
  // The match needs exactly one blank and lower case, and ignores what follows: " nosbx" turns the
  // sound off, while two blanks or " NOSB" leave it on.
  for (Case c :
       {Case{" nosb", true}, Case{" nosbx", true}, Case{" NOSB", false}, Case{"  nosb", false},
        Case{"", false}, Case{" nos", false}, Case{" Nosb", false}}) {
    TestPc r(c.tail);
    control::start_up(*r.m);
    EXPECT_EQ(r.m->program.sound_off, c.sound_off) << '"' << c.tail << '"';
    EXPECT_EQ(r.m->program.state, control::RunState::kFirstRun);
    // Slots count from 1, so slot 2 is kSongOffsets[1].
    EXPECT_EQ(r.m->program.song_slot, 2);
  }
}

TEST(MainSequence, StartUpLeavesMemoryForTheModuleLoader) {
  TestPc r;
  control::start_up(*r.m);
  EXPECT_GE(r.pc->dos_largest_free(), 0x8000);
}

// The container message as the console shows it (without the '$').
std::string container_message() {
  std::string s(control::kContainerMessage);
  s.pop_back();
  return s;
}

TEST(MainSequence, MissingOrShortContainerEndsWithItsMessageAndStatusOne) {
  const auto short_dir = empty_directory();
  {
    std::ofstream f(short_dir / "zeb-4.exe", std::ios::binary);  // found case-insensitively
    // The file is found but has only half the bytes, so finding it is not enough to pass the
    // check.
    f << std::string(control::kContainerBytes / 2, 'x');
  }
  const auto missing_dir = empty_directory();
  for (const auto& dir : {missing_dir, short_dir}) {
    // With and without sound the outcome must be the same, with no timer hook or playback left
    // behind.
    for (const char* tail : {" nosb", ""}) {
      TestPc r(tail, dir);
      EXPECT_EQ(control::run(*r.m), 1) << dir << tail;
      EXPECT_EQ(r.host.console, container_message());
      EXPECT_FALSE(r.pc->snapshot().int1c_hooked);
      EXPECT_FALSE(r.pc->snapshot().dsp.playing);
    }
  }
  EXPECT_EQ(container_message(),
            "ERROR \xC4\xC4 File \"ZEB-4.EXE\" Not Found... Please run\r\n"
            " from the directory that it is currently in.");
  std::filesystem::remove_all(short_dir);
  std::filesystem::remove_all(missing_dir);
}

TEST(MainSequence, ContainerLostWhileShowingEndsWithTheSoundDownAndATextScreen) {
  // The container goes after the start-up check; the intro picture's mode
  // set back to text, which reads the font, is the first read to fail.
  const auto dir = empty_directory();
  // A private copy, because the shared directory serves the other tests and this one deletes its
  // container.
  std::filesystem::copy_file(container_directory() / control::kContainerName,
                             dir / control::kContainerName);
  TestPc r("", dir);
  r.host.at(ms(1000),
            [&](platform::Machine&) { std::filesystem::remove(dir / control::kContainerName); });
  // The key comes 500 ms after the file is gone, so leaving the picture is what meets the missing
  // container.
  r.host.tap(ms(1500), kSpace);
  EXPECT_EQ(control::run(*r.m), 1);
  EXPECT_EQ(r.host.console, container_message());
  const auto state = r.pc->snapshot();
  EXPECT_EQ(state.mode, 3);
  EXPECT_FALSE(state.int1c_hooked) << "the sound came down first";
  EXPECT_FALSE(state.dsp.playing);
  EXPECT_FALSE(r.m->program.timer_hooked);
  std::filesystem::remove_all(dir);
}

// run_magazine gets only the machine, not a Magazine. The empty directory gives an outcome other
// than 0, so a status lost on the way back would show.
TEST(MainSequence, RunMagazineReturnsTheExitStatus) {
  ScriptHost host;
  platform::MachineConfig config;
  config.dos_directory = empty_directory();
  config.command_tail = " nosb";
  platform::Machine pc(config, &host);
  EXPECT_EQ(control::run_magazine(pc), 1);
  EXPECT_EQ(host.console, container_message());
  std::filesystem::remove_all(config.dos_directory);
}

// The card is absent and no command tail is set, so sound is wanted but cannot be had. The message
// must mention the nosb switch, and the text palette must still be unsaved.
TEST(MainSequence, NoCardEndsWithStatusOneBeforeAnythingIsShown) {
  ScriptHost host;
  platform::MachineConfig config;
  config.dos_directory = container_directory();
  config.sound_card_present = false;
  platform::Machine pc(config, &host);
  control::Magazine m(pc);
  EXPECT_EQ(control::run(m), 1);
  EXPECT_NE(host.console.find("nosb"), std::string::npos) << host.console;
  EXPECT_EQ(pc.snapshot().mode, 3);
  EXPECT_EQ(m.fades.saved_text_palette, screen::Palette{}) << "the first run never began";
}

TEST(MainSequence, ModuleLoadFailureEndsWithStatusOneInNormalTextMode) {
  // A container whose first song is no module at all.
  const auto dir = empty_directory();
  auto bytes = TestContent::build();
  // Overwrites 120,492 - 70,492 = 50,000 bytes in place. The container keeps its size and passes
  // the start-up check, so the module loader is the first to fail.
  std::fill(bytes.begin() + control::kSongOffsets[1], bytes.begin() + control::kSongOffsets[2],
            uint8_t{0xff});
  std::ofstream(dir / control::kContainerName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  TestPc r("", dir);
  EXPECT_EQ(control::run(*r.m), 1);
  EXPECT_EQ(r.host.console, "Error loading Module file.\n\r");
  EXPECT_EQ(r.m->fonts.font_choice, screen::kFontNormal);
  EXPECT_FALSE(r.pc->snapshot().int1c_hooked);
  std::filesystem::remove_all(dir);
}

TEST(MainSequence, SoundStartUpHooksTheTimerTickAndShutDownPutsItBack) {
  TestPc r("");
  control::start_up(*r.m);
  // Read before the sound starts, as this is the value that shut-down has to put back.
  const uint32_t bios_vector = r.pc->read_vector(music::kTimerTickVector);
  control::sound_start_up(*r.m);
  EXPECT_EQ(r.pc->read_vector(music::kTimerTickVector), r.m->timer_tick_handler.packed());
  // Start-up chose slot 2, hence index 1.
  EXPECT_EQ(r.m->music.module.file_offset, control::kSongOffsets[1]);
  EXPECT_EQ(r.m->music.mix_rate, 16000);
  // The tick handler feeds the card while the magazine waits.
  r.pc->bios_wait_us(500'000);
  EXPECT_TRUE(r.pc->snapshot().dsp.playing);
  EXPECT_GT(r.host.audio_bytes, 0u);
  control::sound_shut_down(*r.m);
  EXPECT_EQ(r.pc->read_vector(music::kTimerTickVector), bios_vector);
  EXPECT_FALSE(r.pc->snapshot().int1c_hooked);
}

// Slot 9 is out of range and is taken as 7, the last song, at index 6.
TEST(MainSequence, ASongSlotAboveSevenPlaysSlotSeven) {
  TestPc r("");
  control::start_up(*r.m);
  r.m->program.song_slot = 9;
  control::sound_start_up(*r.m);
  EXPECT_EQ(r.m->music.module.file_offset, control::kSongOffsets[6]);
  control::sound_shut_down(*r.m);
}

// The module record must still equal a default one, which shows that no load was tried. Shut-down
// is called here as well, although no vector was hooked.
TEST(MainSequence, WithoutSoundOnlyTheMixRateIsSetAndNoModuleLoads) {
  TestPc r(" nosb");
  control::start_up(*r.m);
  control::sound_start_up(*r.m);
  EXPECT_EQ(r.m->music.module, music::ModuleState{});
  EXPECT_EQ(r.m->music.mix_rate, 16000);
  EXPECT_FALSE(r.pc->snapshot().int1c_hooked);
  control::sound_shut_down(*r.m);
}

}  // namespace
}  // namespace zeb4::test
