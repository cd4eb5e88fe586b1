// The emulated PC: one object owns the clock, the 1 MiB address space, the
// I/O bus, the device models and the BIOS/DOS/mouse services.
//
// The magazine's main flow calls the operations below. Each operation costs a
// little machine time; between two operations the machine runs whatever has
// come due (timer IRQ 0 and INT 1Ch, the DSP's transfer and interrupt,
// typematic repeats, host service) and delivers pending interrupts while
// interrupts are enabled. Interrupt handlers are native functions registered
// with install_native(); their far addresses go into the interrupt vector
// table like any other handler's.
//
// An operation acts first and then costs its time, so an interrupt that a
// port write raises (DSP F2h) has been delivered when out8() returns.
// Costs (virtual time; real time adds them too, so machine time never lags
// the host clock): a port access kPortCost, a BIOS/DOS/mouse service call
// kServiceCost, a DOS file read kServiceCost plus kDiskCostPerKb per KB.
// Direct memory access through linear()/ptr() costs nothing and lets no
// time pass: poll the BIOS tick count with read32(kBiosTickCount).
// Waits jump (virtual) or follow the host clock (real). An empty
// bios_key_peek or a tick count read, repeated within kTightPollGap, lets
// time run on to the next thing that is due (at most kIdlePollStep in
// virtual time), so polling loops do not spin.
//
// Real time: machine time follows the host's steady clock. Costs and short
// waits may carry it ahead of the clock by up to Scheduler::kMaxLead without
// a sleep; a wait that would go further sleeps until the clock reaches it
// (input ends the sleep early). A late wake-up or a stall is absorbed, never
// skipped over: a wait never ends past its own end, and the waits after it
// run without sleeping until the machine has caught up with the clock (a lag
// beyond Scheduler::kMaxLag, a suspended process, is forgotten instead).
//
// Single-threaded: only the thread that runs the main flow may call in.
//
// Facts and their sources: docs/hardware.md, "Timer and BIOS clock".
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"
#include "platform/host_link.h"
#include "platform/sb_dsp.h"
#include "platform/types.h"

namespace zeb4::platform {

enum class TimeMode { kVirtual, kReal };

struct MachineConfig {
  TimeMode time_mode = TimeMode::kVirtual;
  // The DOS current directory: the only place file names resolve.
  std::filesystem::path dos_directory = ".";
  // A DOS name that opens this file instead, wherever it lies (none if empty).
  std::string answered_name;
  std::filesystem::path answered_file;
  // The command tail as DOS passes it in the PSP, e.g. " nosb".
  std::string command_tail;
  // Paragraphs of conventional memory the DOS allocator manages from the
  // program's segment up (tests shrink it to run allocations out).
  uint32_t conventional_paragraphs = 0xA000;
  // Sound card: absent when the host has no audio device.
  bool sound_card_present = true;
  uint16_t sound_card_base = kDefaultSoundCardBase;
  uint8_t sound_card_irq = kDefaultSoundCardIrq;
  // VBE window granularity of mode 101h in KB (64, 4 or 1).
  uint16_t vbe_granularity_kb = 64;
  // Segment of the program segment prefix; the program image follows it.
  uint16_t psp_segment = 0x0800;
  // Runs stop with HostStop{kStatusTimeLimit} when machine time reaches
  // this; the machine alone enforces it.
  Nanos time_limit = kNever;
};

// INT 33h 0003h.
struct MouseState {
  uint16_t buttons = 0;  // bit 0 left, bit 1 right
  int16_t x = 0;         // virtual-screen pixels, 0..639
  int16_t y = 0;         // 0..199
};

// INT 33h 000Bh.
struct MouseMotion {
  int16_t dx = 0;  // mickeys since the last read; right positive
  int16_t dy = 0;  // down positive
};

// The machine state a headless `state` command reports.
struct Snapshot {
  Nanos time = 0;
  int mode = 3;                      // 3 or 0x101
  std::array<uint8_t, 0x19> crtc{};  // registers 00h-18h
  uint16_t start_address = 0;        // decoded, as written (not latched)
  uint8_t preset_row_scan = 0;
  uint16_t line_compare = 0x3ff;
  std::array<uint8_t, 768> dac{};  // 6-bit values, red first
  std::vector<uint8_t> text;       // the 32 KB at B800:0000
  struct Cursor {
    uint8_t start = 0, end = 0, row = 0, column = 0;
    bool visible = true;
  } cursor;
  struct Mouse {
    int16_t x = 0, y = 0;
    uint16_t buttons = 0;
    bool pointer_shown = false;
  } mouse;
  struct VbeWindow {
    uint16_t position = 0, granularity_kb = 64;
  } vbe_window;
  bool int1c_hooked = false;  // vector 1Ch no longer the BIOS's own
  struct Dsp {
    bool playing = false;
    uint32_t rate_hz = 0;
  } dsp;
};

class Memory;
class IoBus;
class Scheduler;
class Pic8259;
class Dma8237;
class SbDsp;
class Keyboard;
class Mouse;
class Vga;
class DosServices;
struct NativeHandlers;

class Machine {
 public:
  explicit Machine(MachineConfig config = {}, HostLink* host = nullptr);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  static constexpr Nanos kPortCost = 1 * kNanosPerMicro;
  static constexpr Nanos kServiceCost = 3 * kNanosPerMicro;
  static constexpr Nanos kDiskCostPerKb = 10 * kNanosPerMicro;
  static constexpr Nanos kTightPollGap = 100 * kNanosPerMicro;
  // How far one idle poll lets virtual time run at most, so that polled
  // state stays fine-grained. Real time sleeps until the next thing that is
  // due; input ends the sleep.
  static constexpr Nanos kIdlePollStep = 1 * kNanosPerMilli;
  // The platform's code segment: BIOS handlers and install_native() addresses.
  static constexpr uint16_t kPlatformCodeSegment = 0xf000;
  static constexpr uint16_t kStackBytes = 0x1000;
  static constexpr uint32_t kBiosMidnightFlag = 0x0470;  // 0040:0070h
  static constexpr uint32_t kBiosTicksPerDay = 1'573'040;
  static constexpr uint32_t kPitInputHz = 1'193'182;
  static constexpr uint32_t kPitDivisor = 65'536;
  // Machine time of BIOS timer tick k (k * 65536 / 1193182 s, exact, no drift).
  static constexpr Nanos timer_tick_time(int64_t k) {
    constexpr Nanos kNum = Nanos{kPitDivisor} * kNanosPerSecond;
    return k * (kNum / kPitInputHz) + k * (kNum % kPitInputHz) / kPitInputHz;
  }

  const MachineConfig& config() const { return config_; }
  void set_host(HostLink* host) { host_ = host; }
  HostLink* host() const { return host_; }

  // --- time -------------------------------------------------------------
  Nanos now() const;
  // Real time: the host steady-clock instant of machine time `t`, for
  // HostLink::sleep_until. Ask each time; the mapping moves after a stall.
  std::chrono::steady_clock::time_point real_time_point(Nanos t) const;
  // Real time: the host kept the machine still for `held` (the reader
  // paused); machine time goes on from where it stood.
  void hold_clock(std::chrono::steady_clock::duration held);
  // Let machine time pass until `t` (or the next thing that is due, if
  // earlier), running everything that comes due. Real time sleeps.
  void idle_until(Nanos t);

  // --- memory (direct access, as real-mode code has it) ----------------
  uint8_t* linear(uint32_t address);  // address < 1 MiB
  uint8_t* ptr(FarPtr p) { return linear(p.linear()); }
  // A read of the BIOS tick count (kBiosTickCount) is a polled operation:
  // it costs kServiceCost, and polled again within kTightPollGap it lets time
  // run on like an idle keyboard poll. Other addresses cost nothing.
  uint32_t read32(uint32_t address);
  void write32(uint32_t address, uint32_t value);  // one write, e.g. a vector

  // --- CPU ---------------------------------------------------------------
  void cli();
  void sti();
  bool interrupts_enabled() const;
  // A native handler gets a far address in the platform's code segment.
  // Running it is like INT n / IRQ entry: interrupts are disabled on entry
  // and the caller's flag is restored when it returns (IRET).
  FarPtr install_native(std::string name, std::function<void()> handler);
  // INT n: runs the handler the vector points at (a native one; any other
  // address behaves like an IRET). False if nothing native ran.
  bool call_interrupt(uint8_t n);
  uint32_t read_vector(uint8_t n) { return read32(uint32_t{n} * 4); }
  void write_vector(uint8_t n, uint32_t packed) { write32(uint32_t{n} * 4, packed); }
  // Program segment prefix and the stack top, for the memory shrink.
  uint16_t psp_segment() const;
  FarPtr stack_top() const;
  // The program image behind the PSP (PSP:0100h), where the magazine keeps
  // data that devices must see (the DMA ring's reserved area).
  FarPtr program_image() const;
  static constexpr uint32_t kProgramImageBytes = 44'916;

  // --- I/O ports ---------------------------------------------------------
  uint8_t in8(uint16_t port);
  void out8(uint16_t port, uint8_t value);
  // REP OUTSB: the bytes written to one port in order, each costing a port
  // access. The same as one out8() a byte; to a timeless port with nothing
  // due before the last write ends, one advance of the clock for them all.
  void out8_string(uint16_t port, std::span<const uint8_t> bytes);

  // --- INT 10h video BIOS -----------------------------------------------
  void video_set_mode(uint8_t mode);                                          // 00h (mode 3)
  void video_set_cursor_shape(uint8_t start, uint8_t end);                    // 01h
  void video_set_cursor_position(uint8_t page, uint8_t row, uint8_t column);  // 02h
  void video_write_teletype(uint8_t character);  // 0Eh, also DOS output
  void video_load_user_font(const uint8_t* glyphs, uint16_t count, uint16_t first, uint8_t block,
                            uint8_t bytes_per_glyph);  // 1100h
  void video_load_rom_8x14(uint8_t block);             // 1101h
  // 1130h with BH=02h: where the adapter keeps its 8x14 glyphs (256 x 14 bytes).
  const uint8_t* video_rom_font_8x14();
  // VBE: each returns the status word (004Fh on success).
  uint16_t vbe_mode_info(uint16_t mode, uint8_t* info256);     // 4F01h
  uint16_t vbe_set_mode(uint16_t mode);                        // 4F02h
  uint16_t vbe_set_window(uint8_t window, uint16_t position);  // 4F05h, BH=0

  // --- INT 15h / INT 16h system BIOS -------------------------------------
  void bios_wait_us(uint32_t microseconds);           // 15h 86h
  std::optional<uint16_t> bios_key_peek();            // 16h 01h: AX or none
  uint16_t bios_key_read();                           // 16h 00h: AH scan, AL char
  static constexpr uint32_t kBiosTickCount = 0x046c;  // 0040:006Ch

  // --- INT 21h DOS --------------------------------------------------------
  void dos_print(FarPtr dollar_terminated);                                 // 09h
  void dos_print(std::string_view dollar_terminated);                       // 09h from host data
  std::optional<uint16_t> dos_open(std::string_view name, uint8_t access);  // 3Dh
  std::optional<uint32_t> dos_seek(uint16_t handle, uint8_t method, int32_t offset);  // 42h
  // 3Fh: bytes read (fewer at end of file) or nullopt on failure.
  std::optional<uint16_t> dos_read(uint16_t handle, uint16_t count, FarPtr destination);
  std::optional<uint16_t> dos_read(uint16_t handle, uint16_t count, uint8_t* host_buffer);
  bool dos_close(uint16_t handle);                            // 3Eh
  std::optional<uint16_t> dos_allocate(uint16_t paragraphs);  // 48h: segment
  bool dos_release(uint16_t segment);                         // 49h
  bool dos_resize(uint16_t segment, uint16_t paragraphs);     // 4Ah
  [[noreturn]] void dos_exit(uint8_t status);                 // 4Ch
  std::string dos_command_tail() const;                       // PSP:0080h
  // Paragraphs free in the largest block (for tests and the loader's tests).
  uint16_t dos_largest_free() const;

  // --- INT 33h mouse driver ----------------------------------------------
  uint16_t mouse_reset();      // 0000h: FFFFh if installed
  void mouse_show();           // 0001h
  void mouse_hide();           // 0002h
  MouseState mouse_state();    // 0003h
  MouseMotion mouse_motion();  // 000Bh

  // --- host side: input, pictures, state ---------------------------------
  // A set-1 make code; `extended` for the grey keys (E0h prefix).
  void key_event(uint8_t make_code, bool pressed, bool extended = false);
  void mouse_move(int dx_mickeys, int dy_mickeys);  // relative motion
  void mouse_move_to(int x, int y);                 // absolute, virtual screen
  // Absolute for the pointer, relative (mickeys) for the motion counters.
  void mouse_move_to(int x, int y, int dx_mickeys, int dy_mickeys);
  void mouse_button(int button, bool down);  // 0 left, 1 right
  void render(Frame& out);
  // Hands the host every byte the sound card has played by now (in real
  // time: by the host clock, however far the machine has run ahead). The
  // machine does this itself before it sleeps and before host service; a
  // host that ends a run calls it last.
  void flush_sound();
  // Changes whenever the picture render() would produce may have changed.
  uint64_t display_generation();
  // When the picture next changes by itself (a blinking cursor or text),
  // as the last display_generation() found it; kNever when it is still.
  Nanos next_display_flip() const;
  Snapshot snapshot();

  // --- device access for tests and tools ---------------------------------
  Memory& memory();
  Pic8259& pic();
  Dma8237& dma();
  SbDsp* dsp();  // null when the card is absent
  Keyboard& keyboard();
  Mouse& mouse();
  Vga& vga();
  Scheduler& scheduler();

 private:
  friend class Scheduler;
  void operation(Nanos cost);  // account for one operation, run what is due
  // Runs everything due up to `t` in time order, delivering interrupts
  // between them, and moves time to `t`.
  void advance_to(Nanos t);
  void deliver_interrupts();
  void run_native(uint32_t packed_address);
  void refresh_host_service();
  void service_host();
  // Real time: sleeps until the host clock reaches `t` or input arrives.
  void sleep_until(Nanos t);
  // Real time: sleeps if `t` lies further ahead of the host clock than
  // Scheduler::kMaxLead allows; returns the host clock after.
  Nanos wait_for_clock(Nanos t);
  void set_up_bios();
  void set_up_psp();
  void bios_timer_tick();
  void schedule_next_timer_tick();
  void wait_for_key();
  // Lets time run on when a poll repeats within kTightPollGap of `last`.
  void idle_if_polled_again(Nanos& last);
  // One idle poll's worth of time: kIdlePollStep (virtual), or until the
  // next thing that is due (real).
  void idle_step();

  MachineConfig config_;
  HostLink* host_ = nullptr;
  bool interrupt_flag_ = true;
  bool in_host_service_ = false;
  Nanos last_host_service_ = -1;
  Nanos last_empty_peek_ = -1;
  Nanos last_tick_count_read_ = -1;
  int64_t timer_ticks_ = 0;
  uint32_t bios_iret_ = 0;  // the BIOS's own INT 1Ch (an IRET)
  std::unique_ptr<NativeHandlers> natives_;
  std::unique_ptr<Memory> memory_;
  std::unique_ptr<IoBus> bus_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Pic8259> pic_;
  std::unique_ptr<Dma8237> dma_;
  std::unique_ptr<SbDsp> dsp_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Mouse> mouse_;
  std::unique_ptr<Vga> vga_;
  std::unique_ptr<DosServices> dos_;
  // DOS output since the last mode set, cursor placement or key read: what a
  // failure exit leaves on the screen, handed to the host's terminal at a
  // failure exit (a normal run's prints stay on the emulated screen).
  std::string console_pending_;
};

}  // namespace zeb4::platform
