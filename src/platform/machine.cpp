// The machine's construction, clock, CPU flag, interrupt delivery and ports.
#include "platform/machine.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/dma8237.h"
#include "platform/dos_services.h"
#include "platform/io_bus.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/native_handlers.h"
#include "platform/pic8259.h"
#include "platform/sb_dsp.h"
#include "platform/scheduler.h"
#include "platform/vga.h"

namespace zeb4::platform {

namespace {

constexpr uint16_t kConventionalTop = 0xa000;  // video memory begins here
// After a host service, the next one comes at least this much later even if
// the host asks for it at once, so that a busy host cannot stall time.
constexpr Nanos kMinServiceGap = 100 * kNanosPerMicro;

// Restores the interrupt flag when a handler returns or unwinds.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = false; }
  ~FlagGuard() { flag_ = saved_; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

Machine::Machine(MachineConfig config, HostLink* host)
    : config_(std::move(config)), host_(host), natives_(std::make_unique<NativeHandlers>()) {
  memory_ = std::make_unique<Memory>();
  bus_ = std::make_unique<IoBus>();
  scheduler_ = std::make_unique<Scheduler>(config_.time_mode);
  pic_ = std::make_unique<Pic8259>();
  pic_->attach(*bus_);
  dma_ = std::make_unique<Dma8237>(*memory_);
  dma_->attach(*bus_);
  if (config_.sound_card_present) {
    dsp_ = std::make_unique<SbDsp>(SbDspConfig{config_.sound_card_base, config_.sound_card_irq, 1},
                                   *scheduler_, *pic_, *dma_);
    dsp_->attach(*bus_);
    dsp_->set_audio_sink([this](const uint8_t* samples, size_t count, uint32_t rate, Nanos first) {
      if (host_) host_->audio_out(samples, count, rate, first);
    });
    // The DSP pulls bytes by time; the count the program reads must be current.
    dma_->set_access_hook([this] { dsp_->catch_up(); });
    if (config_.time_mode == TimeMode::kReal)
      dsp_->set_hand_over_horizon([this] { return scheduler_->host_clock(); });
  }
  keyboard_ = std::make_unique<Keyboard>(*memory_, *scheduler_);
  keyboard_->attach(*bus_);
  mouse_ = std::make_unique<Mouse>();
  const uint32_t arena_end = std::min<uint32_t>(
      uint32_t{config_.psp_segment} + config_.conventional_paragraphs, kConventionalTop);
  dos_ =
      std::make_unique<DosServices>(config_.dos_directory, config_.psp_segment,
                                    uint16_t(std::max<uint32_t>(arena_end, config_.psp_segment)));
  if (!config_.answered_name.empty())
    dos_->files.answer_with(config_.answered_name, config_.answered_file);
  set_up_bios();
  set_up_psp();
  vga_ = std::make_unique<Vga>(*this);
  vga_->attach(*bus_);

  scheduler_->set_handler(Scheduler::Event::kTimeLimit, [] { throw HostStop{kStatusTimeLimit}; });
  scheduler_->set_handler(Scheduler::Event::kTimerTick, [this] {
    ++timer_ticks_;
    pic_->raise(0);
    schedule_next_timer_tick();
  });
  scheduler_->set_handler(Scheduler::Event::kHostService, [this] { service_host(); });
  if (config_.time_limit != kNever)
    scheduler_->schedule(Scheduler::Event::kTimeLimit, config_.time_limit);
  schedule_next_timer_tick();
}

Machine::~Machine() = default;

// --- time -------------------------------------------------------------------

Nanos Machine::now() const {
  return scheduler_->now();
}

std::chrono::steady_clock::time_point Machine::real_time_point(Nanos t) const {
  return scheduler_->to_host_time(t);
}

void Machine::hold_clock(std::chrono::steady_clock::duration held) {
  scheduler_->hold(held);
}

void Machine::schedule_next_timer_tick() {
  scheduler_->schedule(Scheduler::Event::kTimerTick, timer_tick_time(timer_ticks_ + 1));
}

void Machine::refresh_host_service() {
  if (!host_ || in_host_service_) return;
  Nanos next = host_->next_service_time();
  if (last_host_service_ >= 0) next = std::max(next, last_host_service_ + kMinServiceGap);
  scheduler_->schedule(Scheduler::Event::kHostService, next);
}

void Machine::service_host() {
  if (!host_ || in_host_service_) return;
  in_host_service_ = true;
  last_host_service_ = now();
  // The host is handed all the sound due by now before it is served.
  flush_sound();
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{in_host_service_};
  host_->service(*this);
}

void Machine::advance_to(Nanos t) {
  refresh_host_service();
  while (scheduler_->run_next(t)) {
    deliver_interrupts();
    refresh_host_service();
  }
  scheduler_->reach(t);
  deliver_interrupts();
}

void Machine::flush_sound() {
  if (dsp_) dsp_->catch_up();
}

void Machine::sleep_until(Nanos t) {
  // The host plays what the card has sent so far while the process sleeps.
  flush_sound();
  if (host_)
    host_->sleep_until(t);
  else
    std::this_thread::sleep_until(scheduler_->to_host_time(t));
}

Nanos Machine::wait_for_clock(Nanos t) {
  scheduler_->limit_lag();
  Nanos clock = scheduler_->host_clock();
  if (t > clock + Scheduler::kMaxLead) {
    // Sleep until the clock reaches `t` itself, not just the lead's edge:
    // the next stretch of short waits then runs ahead without a sleep each.
    sleep_until(t);
    clock = scheduler_->host_clock();
  }
  return clock;
}

void Machine::operation(Nanos cost) {
  const Nanos target = now() + cost;
  // Behind the clock (a late wake-up, a stalled host) the machine does not
  // jump, which would skip what the program polls for: its next waits run
  // without sleeping until it has caught up, which takes little, since
  // costs run far faster than the clock.
  if (scheduler_->is_real()) wait_for_clock(target);
  advance_to(target);
}

void Machine::idle_until(Nanos t) {
  refresh_host_service();
  const Nanos stop = std::min(t, scheduler_->next_due());
  if (stop <= now()) {
    advance_to(now());
    return;
  }
  if (!scheduler_->is_real()) {
    advance_to(stop);
    return;
  }
  // Never past `stop`, however late the sleep ended: the program polls for
  // what happens there (a retrace pulse lasts 64 us). A sleep that input
  // ended early goes no further than the clock, so that the program sees
  // the input at once; short of a sleep, time runs as far as the lead allows.
  scheduler_->limit_lag();
  const bool sleeps = stop > scheduler_->host_clock() + Scheduler::kMaxLead;
  const Nanos clock = wait_for_clock(stop);
  const Nanos reach = sleeps && clock < stop ? clock : clock + Scheduler::kMaxLead;
  advance_to(std::min(stop, std::max(now(), reach)));
}

// --- memory -------------------------------------------------------------------

uint8_t* Machine::linear(uint32_t address) {
  return memory_->linear(address);
}
uint32_t Machine::read32(uint32_t address) {
  if ((address & Memory::kAddressMask) != kBiosTickCount) return memory_->read32(address);
  // The tick wait polls the count; time has to pass for it to change.
  operation(kServiceCost);
  idle_if_polled_again(last_tick_count_read_);
  return memory_->read32(address);
}
void Machine::write32(uint32_t address, uint32_t value) {
  memory_->write32(address, value);
}

// --- CPU ----------------------------------------------------------------------

void Machine::cli() {
  interrupt_flag_ = false;
}

void Machine::sti() {
  interrupt_flag_ = true;
  deliver_interrupts();
}

bool Machine::interrupts_enabled() const {
  return interrupt_flag_;
}

FarPtr Machine::install_native(std::string name, std::function<void()> handler) {
  auto& table = *natives_;
  if (table.handlers.size() >= NativeHandlers::kCapacity)
    throw std::length_error("no room for another native handler");
  const FarPtr address{
      uint16_t(NativeHandlers::kFirstOffset + table.handlers.size() * NativeHandlers::kSpacing),
      kPlatformCodeSegment};
  table.by_address[address.packed()] = table.handlers.size();
  table.handlers.push_back({std::move(name), std::move(handler)});
  memory_->write8(address.linear(), kIretOpcode);
  return address;
}

void Machine::run_native(uint32_t packed_address) {
  const auto found = natives_->by_address.find(packed_address);
  if (found == natives_->by_address.end()) return;  // not native: as if it were an IRET
  FlagGuard guard(interrupt_flag_);                 // entry clears IF; the return restores it
  // Copied: the handler may install further handlers, moving the table.
  const auto run = natives_->handlers[found->second].run;
  run();
}

bool Machine::call_interrupt(uint8_t n) {
  const uint32_t vector = memory_->read32(uint32_t{n} * 4);
  const bool native = natives_->by_address.count(vector) != 0;
  run_native(vector);
  return native;
}

void Machine::deliver_interrupts() {
  // Between operations there is nearly always no unmasked request at all.
  if ((pic_->requests() & ~pic_->mask()) == 0) return;
  while (interrupt_flag_) {
    const auto vector = pic_->acknowledge();
    if (!vector) return;
    call_interrupt(*vector);
  }
}

uint16_t Machine::psp_segment() const {
  return config_.psp_segment;
}

FarPtr Machine::program_image() const {
  return FarPtr{0x0100, config_.psp_segment};
}

FarPtr Machine::stack_top() const {
  // The stack segment follows the program image, paragraph-aligned.
  const auto image_paragraphs = uint16_t((0x100 + kProgramImageBytes + 15) / 16);
  return FarPtr{kStackBytes, uint16_t(config_.psp_segment + image_paragraphs)};
}

// --- ports ----------------------------------------------------------------------

uint8_t Machine::in8(uint16_t port) {
  const uint8_t value = bus_->in8(port);
  operation(kPortCost);
  return value;
}

void Machine::out8(uint16_t port, uint8_t value) {
  bus_->out8(port, value);
  operation(kPortCost);
}

void Machine::out8_string(uint16_t port, std::span<const uint8_t> bytes) {
  // Writes that read no clock and raise nothing, with nothing due before the
  // last of them ends, cannot be told from single writes: they go out in one
  // stretch and the clock advances once.
  refresh_host_service();
  const Nanos cost = Nanos(bytes.size()) * kPortCost;
  if (!bus_->timeless(port) || scheduler_->next_due() <= now() + cost) {
    for (uint8_t b : bytes) out8(port, b);
    return;
  }
  bus_->out8_string(port, bytes.data(), bytes.size());
  operation(cost);
}

// --- state and devices ------------------------------------------------------------

Snapshot Machine::snapshot() {
  Snapshot s;
  s.time = now();
  vga().fill_snapshot(s);
  s.mouse.x = mouse_->x();
  s.mouse.y = mouse_->y();
  s.mouse.buttons = mouse_->buttons();
  s.mouse.pointer_shown = mouse_->pointer_shown();
  s.int1c_hooked = memory_->read32(0x1c * 4) != bios_iret_;
  if (dsp_) {
    dsp_->catch_up();
    s.dsp.playing = dsp_->playing();
    s.dsp.rate_hz = dsp_->rate_hz();
  }
  return s;
}

Memory& Machine::memory() {
  return *memory_;
}
Pic8259& Machine::pic() {
  return *pic_;
}
Dma8237& Machine::dma() {
  return *dma_;
}
SbDsp* Machine::dsp() {
  return dsp_.get();
}
Keyboard& Machine::keyboard() {
  return *keyboard_;
}
Mouse& Machine::mouse() {
  return *mouse_;
}
Vga& Machine::vga() {
  return *vga_;
}
Scheduler& Machine::scheduler() {
  return *scheduler_;
}

}  // namespace zeb4::platform
