/*
 * Models the DSP from time stamps: port writes collect a command and its arguments, run_command()
 * changes the playback state, and catch_up() works out which bytes have come due since the last
 * look. Those bytes go from the DMA channel into output_, a run of samples with one start time,
 * period and rate, and from there to the sink. State that affects sound is changed only after
 * catch_up(), so that earlier bytes keep the settings they were played with. The scheduler slot is
 * recomputed whenever the transfer moves on.
 */
#include "platform/sb_dsp.h"

#include <algorithm>

#include "platform/dma8237.h"
#include "platform/io_bus.h"
#include "platform/pic8259.h"
#include "platform/scheduler.h"

namespace zeb4::platform {

namespace {

constexpr uint8_t kStatusBit = 0x80;
constexpr uint8_t kStatusOtherBits = 0x7f;  // read back as ones
constexpr uint8_t kSilence = 0x80;
constexpr uint8_t kVersionMajor = 0x02;  // a DSP 2.01: single-cycle 8-bit output
constexpr uint8_t kVersionMinor = 0x01;

// Bytes that follow each command byte.
uint8_t arguments_of(uint8_t command) {
  switch (command) {
    case kDspDirectOutput:
    case kDspTimeConstant:
      return 1;
    case kDspSingleCycleOutput:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

SbDsp::SbDsp(SbDspConfig config, Scheduler& scheduler, Pic8259& pic, Dma8237& dma)
    : config_(config), scheduler_(scheduler), pic_(pic), dma_(dma) {
  scheduler_.set_handler(Scheduler::Event::kDsp, [this] { catch_up(); });
}

void SbDsp::attach(IoBus& bus) {
  bus.map(
      uint16_t(config_.base + kDspReset), uint16_t(config_.base + kDspReadStatus),
      [this](uint16_t port) { return read(uint16_t(port - config_.base)); },
      [this](uint16_t port, uint8_t value) { write(uint16_t(port - config_.base), value); });
}

// Bytes due before the reset are fetched and delivered first, while playing_ and bytes_left_ still
// describe the old transfer. The time constant survives a reset.
void SbDsp::reset_state() {
  catch_up();
  flush();
  if (sink_) sink_(nullptr, 0, output_rate_, scheduler_.now());  // the stream stops here
  playing_ = false;
  bytes_left_ = 0;
  speaker_on_ = false;
  interrupt_pending_ = false;
  read_buffer_.clear();
  command_ = 0;
  arguments_needed_ = 0;
  arguments_.clear();
  reschedule();
}

// The reset answer needs no event of its own: it enters the buffer when a port read first finds
// its time reached. Setting answer_at_ back to kNever keeps it from being queued twice.
void SbDsp::take_answer() {
  if (answer_at_ <= scheduler_.now()) {
    read_buffer_.push_back(kDspReady);
    answer_at_ = kNever;
  }
}

uint8_t SbDsp::read(uint16_t port) {
  switch (port) {
    case kDspReadData:
      take_answer();
      if (!read_buffer_.empty()) {
        last_read_ = read_buffer_.front();
        read_buffer_.pop_front();
      }
      // With the buffer empty, the last byte read is returned again.
      return last_read_;
    case kDspWriteStatus: {
      const bool busy = reset_asserted_ || scheduler_.now() < busy_until_;
      return uint8_t((busy ? kStatusBit : 0) | kStatusOtherBits);
    }
    case kDspReadStatus:
      take_answer();
      interrupt_pending_ = false;  // reading this port acknowledges the 8-bit interrupt
      return uint8_t((read_buffer_.empty() ? 0 : kStatusBit) | kStatusOtherBits);
    default:
      return IoBus::kOpenBus;
  }
}

void SbDsp::write(uint16_t port, uint8_t value) {
  const Nanos now = scheduler_.now();
  if (port == kDspReset) {
    if (value & 1) {
      // Repeated writes of 1 do not restart the pulse; its length counts from the first.
      if (!reset_asserted_) reset_pulse_start_ = now;
      reset_asserted_ = true;
      answer_at_ = kNever;
    } else if (reset_asserted_) {
      reset_asserted_ = false;
      // A pulse shorter than the DSP's minimum does not reset it.
      if (now - reset_pulse_start_ >= kMinResetPulse) {
        reset_state();
        answer_at_ = now + kResetAnswerDelay;
      }
    }
    return;
  }
  // Writes are dropped while reset is held, but a byte written during the busy time is still
  // accepted.
  if (port != kDspWriteStatus || reset_asserted_) return;
  busy_until_ = now + kWriteBusyTime;
  command_byte(value);
}

// A byte is a command only when no arguments are outstanding. The sequence 14h, FFh, 07h sets
// command_ with two arguments needed, and runs it on the third byte.
void SbDsp::command_byte(uint8_t value) {
  if (arguments_needed_ == 0) {
    command_ = value;
    arguments_.clear();
    arguments_needed_ = arguments_of(value);
  } else {
    arguments_.push_back(value);
    --arguments_needed_;
  }
  if (arguments_needed_ == 0) run_command();
}

void SbDsp::run_command() {
  const Nanos now = scheduler_.now();
  // Bytes already due must be fetched under the old rate, speaker state and length before the
  // command changes them.
  catch_up();
  switch (command_) {
    case kDspDirectOutput:
      emit(speaker_on_ ? arguments_[0] : kSilence, now);
      flush();
      break;
    case kDspTimeConstant:
      flush();  // a chunk carries one rate
      time_constant_ = arguments_[0];
      break;
    case kDspSingleCycleOutput:
      // The length is sent low byte first as count minus one: FFh, 07h gives 07FFh + 1 = 2048
      // bytes.
      bytes_left_ = uint32_t(arguments_[0] | arguments_[1] << 8) + 1;
      playing_ = true;
      next_byte_time_ = now + sample_period();
      break;
    case kDspHaltDma:
      flush();
      if (sink_) sink_(nullptr, 0, output_rate_, now);  // the stream stops here
      playing_ = false;
      break;
    case kDspContinueDma:
      // A halt leaves bytes_left_ alone, so the transfer resumes where it stopped, with its next
      // byte one full period from now.
      if (bytes_left_ > 0 && !playing_) {
        playing_ = true;
        next_byte_time_ = now + sample_period();
      }
      break;
    case kDspSpeakerOn:
      speaker_on_ = true;
      break;
    case kDspSpeakerOff:
      speaker_on_ = false;
      break;
    case kDspSpeakerStatus:
      read_buffer_.push_back(speaker_on_ ? 0xff : 0x00);
      break;
    case kDspVersion:
      read_buffer_.push_back(kVersionMajor);
      read_buffer_.push_back(kVersionMinor);
      break;
    case kDspForceInterrupt:
      raise_interrupt();
      break;
    default:  // commands the magazine never sends are ignored
      break;
  }
  reschedule();
}

void SbDsp::raise_interrupt() {
  interrupt_pending_ = true;
  pic_.raise(config_.irq);
}

void SbDsp::catch_up() {
  transfer_due(scheduler_.now());
  hand_over();
  reschedule();
}

void SbDsp::transfer_due(Nanos now) {
  if (!playing_ || next_byte_time_ > now) return;
  const Nanos period = sample_period();
  // The slot at next_byte_time_ itself counts, hence the + 1: with a period of 100, a next byte at
  // 1000 and now at 1250, the slots 1000, 1100 and 1200 are due, so 3.
  const Nanos slots = (now - next_byte_time_) / period + 1;
  const auto due = uint32_t(std::min<Nanos>(slots, bytes_left_));
  // Bytes not held yet follow the held ones without a gap, or the held ones
  // go first (a masked channel left slots out).
  if (!output_.empty() && next_byte_time_ != output_first_ + Nanos(output_.size()) * output_period_)
    flush();
  const bool was_empty = output_.empty();
  const size_t start = output_.size();
  // Room is made for every due byte, then cut back to what the channel delivered.
  output_.resize(start + due);
  const size_t got = dma_.transfer_read(config_.dma_channel, output_.data() + start, due);
  output_.resize(start + got);
  // With the speaker off the bytes are still fetched and counted, so the interrupt comes on time;
  // only their sound is replaced.
  if (!speaker_on_) std::fill(output_.begin() + std::ptrdiff_t(start), output_.end(), kSilence);
  if (was_empty && got > 0) {
    output_first_ = next_byte_time_;
    output_period_ = period;
    output_rate_ = rate_hz();
  }
  bytes_left_ -= uint32_t(got);
  // A masked channel holds the DSP back: its slots pass in silence and the
  // length counts only bytes that arrived. Within one run only a terminal
  // count masks the channel, and then every slot due by now passes.
  next_byte_time_ += (got < due ? slots : Nanos{due}) * period;
  if (bytes_left_ == 0) {
    playing_ = false;
    raise_interrupt();
  }
}

void SbDsp::emit(uint8_t sample, Nanos at) {
  if (output_.empty()) {
    output_first_ = at;
    output_period_ = sample_period();
    output_rate_ = rate_hz();
  }
  output_.push_back(sample);
}

// Hands over the samples whose time is at or before the horizon and keeps the rest. With
// output_first_ at 0, a period of 100 and a horizon of 250, three samples go and output_first_
// becomes 300.
void SbDsp::hand_over() {
  if (!horizon_) {
    flush();
    return;
  }
  const Nanos horizon = horizon_();
  if (output_.empty() || horizon < output_first_) return;
  const auto count = size_t(
      std::min<Nanos>(Nanos(output_.size()), (horizon - output_first_) / output_period_ + 1));
  if (sink_) sink_(output_.data(), count, output_rate_, output_first_);
  output_.erase(output_.begin(), output_.begin() + std::ptrdiff_t(count));
  output_first_ += Nanos(count) * output_period_;
}

// Ignores the horizon, so samples may reach the sink early; needed where the run must end, as at a
// halt or a rate change.
void SbDsp::flush() {
  if (output_.empty()) return;
  if (sink_) sink_(output_.data(), output_.size(), output_rate_, output_first_);
  output_.clear();
}

void SbDsp::reschedule() {
  // The only event of its own: the interrupt at the end of the transfer.
  if (!playing_) {
    scheduler_.cancel(Scheduler::Event::kDsp);
    return;
  }
  // While playing_ is set, bytes_left_ is at least 1, so the subtraction cannot wrap. If a masked
  // channel leaves bytes over, catch_up() comes back here and sets a later time.
  const Nanos last_byte = next_byte_time_ + Nanos{bytes_left_ - 1} * sample_period();
  scheduler_.schedule(Scheduler::Event::kDsp, last_byte);
}

}  // namespace zeb4::platform
