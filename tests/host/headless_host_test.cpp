/*
 * Runs scripts through a headless host and a machine on virtual time, and checks what input the
 * machine sees, when a run stops and what it writes. Most tests build both from a script text,
 * move the clock with run_until() and then look at either side; a stop or a host error comes out
 * of that call as an exception. Shots get their final names only in commit_outputs(), so a test
 * that drives the machine itself calls it before reading one back. The last test goes through
 * run_headless() and compares whole files.
 */
#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/common/png_file.h"
#include "test_files.h"

namespace zeb4::host {
namespace {

using platform::kNanosPerMilli;
using testing::ScratchDir;

struct HeadlessMachine {
  explicit HeadlessMachine(const std::string& script_text,
                           platform::Nanos limit = 10'000 * kNanosPerMilli)
      : host(parse_script(script_text, "s.txt"), nullptr, console), pc(config(limit), &host) {}
  // Static, because it is called in the initializer list while pc is not yet built.
  static platform::MachineConfig config(platform::Nanos limit) {
    platform::MachineConfig c;
    c.time_mode = platform::TimeMode::kVirtual;
    c.time_limit = limit;
    return c;
  }
  // idle_until() stops at the next thing due; this lets time pass to `t`.
  void run_until(platform::Nanos t) {
    while (pc.now() < t) pc.idle_until(t);
  }
  // The declaration order matters: members are built from the top down, the host writes to console
  // and the machine is handed the host, so each must exist before the next.
  std::ostringstream console;
  HeadlessHost host;
  platform::Machine pc;
};

TEST(HeadlessHost, ScriptInputReachesTheMachineAtItsTime) {
  HeadlessMachine m("wait 100\ntap a 30\nmouse 16 -32\nbutton right down\n");
  m.run_until(99 * kNanosPerMilli);
  EXPECT_FALSE(m.pc.bios_key_peek());
  EXPECT_EQ(m.host.actions_done(), 0u);
  m.run_until(101 * kNanosPerMilli);
  ASSERT_TRUE(m.pc.bios_key_peek());
  // The BIOS key word has the scan code in its high byte and the character in its low byte.
  EXPECT_EQ(m.pc.bios_key_read() >> 8, 0x1e);  // scan code of A
  EXPECT_EQ(m.pc.in8(0x60), 0x1e);             // held
  m.run_until(131 * kNanosPerMilli);
  // A release is the make code with bit 7 set: 0x1e becomes 0x9e.
  EXPECT_EQ(m.pc.in8(0x60), 0x1e | 0x80);  // released after 30 ms
  platform::MouseMotion motion = m.pc.mouse_motion();
  EXPECT_EQ(motion.dx, 16);
  EXPECT_EQ(motion.dy, -32);
  EXPECT_EQ(m.pc.mouse_state().buttons, 2);
  EXPECT_EQ(m.host.actions_done(), 4u);
}

TEST(HeadlessHost, TimeLimitStopsTheRunWith124) {
  HeadlessMachine m("wait 50\ntap Esc\n", 500 * kNanosPerMilli);
  try {
    // The script is over long before 500 ms, yet the run goes on: without stop_at_script_end()
    // only the time limit ends it.
    m.run_until(platform::kNever);
  } catch (const platform::HostStop& stop) {
    EXPECT_EQ(stop.status, kStatusTimeLimit);
  }
  EXPECT_GE(m.pc.now(), 500 * kNanosPerMilli);
  EXPECT_LT(m.pc.now(), 511 * kNanosPerMilli);
  EXPECT_EQ(m.host.actions_done(), 2u);
}

TEST(HeadlessHost, ARunEndsAtTheScriptsEndUnlessTheTimeLimitComesFirst) {
  struct Case {
    const char* script;
    int limit_ms;
    int status;
    int ends_at_ms;
  };
  // A tap without a length holds for 40 ms, and the next wait starts at its release: 50 + 40 + 200
  // = 290. The third script would need 50 + 40 + 900 = 990 ms, so the limit of 500 stops it first.
  const Case cases[] = {
      {"wait 50\ntap Esc\nwait 200\n", 500, 0, 290},  // the trailing wait counts
      {"wait 50\ntap Esc 300\n", 500, 0, 350},        // so does a tap's release
      {"wait 50\ntap Esc\nwait 900\n", 500, 124, 500},
      {"", 500, 0, 0},
  };
  for (const Case& c : cases) {
    HeadlessMachine m(c.script, c.limit_ms * kNanosPerMilli);
    m.host.stop_at_script_end();
    // Matches no expected status, so a run that ends without a HostStop fails the check.
    int status = -1;
    try {
      m.run_until(platform::kNever);
    } catch (const platform::HostStop& stop) {
      status = stop.status;
    }
    EXPECT_EQ(status, c.status) << c.script;
    EXPECT_GE(m.pc.now(), c.ends_at_ms * kNanosPerMilli) << c.script;
    EXPECT_LT(m.pc.now(), (c.ends_at_ms + 11) * kNanosPerMilli) << c.script;
  }
}

TEST(HeadlessHost, ShotAndStateWriteWhatTheScreenShowsNow) {
  ScratchDir dir;
  std::string shot = (dir / "a.png").string(), state = (dir / "a.json").string();
  HeadlessMachine m("wait 20\nshot " + shot + "\nstate " + state + "\n");
  m.pc.video_set_mode(3);
  // A text cell is two bytes, the character and then its attribute; these are the top-left cell's.
  m.pc.linear(0xb8000)[0] = 0xdb;  // a full block
  m.pc.linear(0xb8000)[1] = 0x0f;  // white on black
  m.run_until(30 * kNanosPerMilli);
  // Taken, but in place only once the run has ended well.
  EXPECT_FALSE(std::filesystem::exists(shot));
  m.host.commit_outputs();
  platform::Frame f = read_png(shot);
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 400);
  // The pixels are narrower than tall, 1600 / 2160 or about 0.74, so that 720 by 400 of them fill
  // a 4:3 screen.
  EXPECT_NEAR(f.pixel_aspect, 400.0 * 4 / (720.0 * 3), 1e-9);
  EXPECT_EQ(f.rgb[0], 0xffffffu);         // the block's top-left pixel
  // Pixels are stored row by row, so this is row 200, column 360. With cells of 9 by 16 it lies in
  // text column 40, row 12, far from the block.
  EXPECT_EQ(f.rgb[720 * 200 + 360], 0u);  // a blank cell
  std::string json = testing::read_text(state);
  EXPECT_NE(json.find("\"time_ms\": 20."), std::string::npos);
  EXPECT_NE(json.find("\"text\": \"db0f"), std::string::npos);
  EXPECT_NE(json.find("\"mode\": 3"), std::string::npos);
}

TEST(HeadlessHost, AShotTakenAgainUnderOneNameKeepsOneTemporary) {
  ScratchDir dir;
  const std::string shot = (dir / "now.png").string();
  std::string script;
  for (int i = 0; i < 5; ++i) script += "wait 10\nshot " + shot + "\n";
  HeadlessMachine m(script);
  m.run_until(60 * kNanosPerMilli);
  // Before the commit the one file is the temporary that all five shots share; after it, the one
  // file is the finished shot.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  m.host.commit_outputs();
  EXPECT_EQ(read_png(shot).width, 720);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(HeadlessHost, UnwritableShotIsAHostError) {
  // There is no wait, so the shot is due at once, and the error has to come while the machine
  // runs, not at the commit.
  HeadlessMachine m("shot /nonexistent-dir/a.png\n");
  EXPECT_THROW(m.run_until(kNanosPerMilli), platform::HostError);
}

TEST(HeadlessHost, AFullWavFileIsSaidOnceAndTheRunGoesOn) {
  ScratchDir dir;
  io::WavWriter wav(dir / "out.wav", {}, 0, 1000);
  std::ostringstream console;
  HeadlessHost host(parse_script("", "s.txt"), &wav, console);
  const std::vector<uint8_t> samples(600, 0x80);
  ::testing::internal::CaptureStderr();
  // Three blocks of 600 make 1800 samples for a file that holds 1000. The second block already
  // crosses the limit and the third comes when the file is full, yet the message may appear only
  // once.
  for (int i = 0; i < 3; ++i) host.audio_out(samples.data(), samples.size(), 16000, 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "zeb4: " + (dir / "out.wav").string() +
                ": full at 1000 samples (a WAV file's sizes are 32-bit, so it ends below 4 GiB); "
                "the rest of the run's sound is not written\n");
  host.commit_outputs();
  // A 44-byte header and 1000 samples of one byte each.
  EXPECT_EQ(std::filesystem::file_size(dir / "out.wav"), 44u + 1000u);
}

TEST(HeadlessHost, DosOutputGoesToTheConsoleAsUtf8) {
  HeadlessMachine m("");
  // The $ ends a DOS string and is not printed. Byte 0xc4 is the horizontal line of code page 437,
  // U+2500 in the expected text.
  m.pc.dos_print(std::string_view("ERROR \xc4\xc4 x\r\n$"));
  EXPECT_THROW(m.pc.dos_exit(1), platform::ProgramExit);
  EXPECT_EQ(m.console.str(), "ERROR \u2500\u2500 x\r\n");
}

// A container of noise: the magazine runs on it without sound and shows what
// the bytes give; two runs of one script must be the same to the byte.
TEST(HeadlessRun, VirtualTimeRunsRepeatToTheByte) {
  ScratchDir dir;
  {
    // The seed is fixed, so the noise is the same each time the test runs. The inner block closes
    // the stream, which puts the whole file on disk before a run opens it.
    std::ofstream noise(dir / "ZEB-4.EXE", std::ios::binary);
    uint32_t x = 12345;
    for (uint32_t i = 0; i < 4'790'728; ++i) {
      x = x * 1664525u + 1013904223u;
      noise.put(static_cast<char>(x >> 24));
    }
  }
  auto run = [&](const std::string& tag) {
    // The temporary stream closes at the end of this statement, so the script is complete before
    // run_headless() reads it. Only the output names differ between the two runs.
    std::ofstream(dir / "s.txt") << "wait 1500\nshot " << (dir / (tag + "1.png")).string()
                                 << "\ntap Space\nwait 1500\nstate "
                                 << (dir / (tag + ".json")).string() << "\n";
    HostOptions o;
    o.headless = true;
    o.script = dir / "s.txt";
    // Leaves room for the script, 1500 + 40 + 1500 = 3040 ms, so a run ends with status 0 and not
    // with the time limit's.
    o.max_time_s = 3.5;
    o.dos_directory = dir.path();
    o.command_tail = " nosb";
    return run_headless(o);
  };
  EXPECT_EQ(run("a"), 0);  // the script's end
  EXPECT_EQ(run("b"), 0);
  EXPECT_EQ(testing::read_bytes(dir / "a1.png"), testing::read_bytes(dir / "b1.png"));
  EXPECT_EQ(testing::read_bytes(dir / "a.json"), testing::read_bytes(dir / "b.json"));
  // Two empty files would also compare equal; the size shows that a real state was written.
  EXPECT_GT(testing::read_bytes(dir / "a.json").size(), 65'536u);
}

}  // namespace
}  // namespace zeb4::host
