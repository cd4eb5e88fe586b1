/*
 * Serves a machine from the script and gathers the run's outputs. Each service() runs what is due
 * and refreshes the cached time that next_service_time() reports, while captures and sound collect
 * in files of their own. commit_outputs() comes last, after the machine's remaining sound has been
 * flushed, because it finishes the WAV file.
 */
#include "host/headless/headless_host.h"

#include <algorithm>
#include <iostream>
#include <thread>

#include "host/common/png_file.h"
#include "host/common/state_json.h"
#include "io/printable.h"

namespace zeb4::host {

HeadlessHost::HeadlessHost(Script script, io::WavWriter* wav, std::ostream& console,
                           io::OutputRules outputs)
    : player_(std::move(script),
              [this](platform::Machine& machine, ActionKind kind, const std::string& name) {
                // The callback keeps this host's address, so the host must stay where it was
                // built.
                write_capture(machine, kind, name);
              }),
      outputs_(std::move(outputs)),
      wav_(wav),
      console_(console) {
  // service() refreshes this time only once it is called, so without a first value here the script
  // would never start.
  next_service_ = player_.next_time();
}

platform::Nanos HeadlessHost::next_service_time() {
  // The end is compared on each call because stop_at_script_end() sets it after construction;
  // until then it is kNever.
  return std::min(next_service_, script_end_);
}

void HeadlessHost::service(platform::Machine& machine) {
  const platform::Nanos now = machine.now();
  player_.run_due(machine, now, machine.config().time_limit);
  next_service_ = player_.next_time();
  // Both tests count: a last wait keeps the run going after the final action, and an action held
  // back by the time limit prevents a stop with status 0.
  if (now >= script_end_ && player_.finished()) throw platform::HostStop{0};
}

void HeadlessHost::sleep_until(platform::Nanos deadline) {
  // Nothing but time can end the sleep: the script's input comes as host
  // service, which the machine never sleeps past.
  if (machine_) std::this_thread::sleep_until(machine_->real_time_point(deadline));
}

// The script's captures become files.
void HeadlessHost::write_capture(platform::Machine& machine, ActionKind kind,
                                 const std::string& name) {
  // A later capture of the same name replaces an earlier one that waits:
  // a script that shoots one name again and again keeps one temporary.
  std::erase_if(captures_, [&](const auto& earlier) { return earlier->path() == name; });
  std::unique_ptr<io::OutputFile> file;
  try {
    file = std::make_unique<io::OutputFile>(name, outputs_);
  } catch (const io::FileError& e) {
    throw platform::HostError(std::string("cannot write ") + e.what());
  }
  if (kind == ActionKind::kShot) {
    platform::Frame frame;
    machine.render(frame);
    write_png(*file, frame);
  } else {
    write_state_file(*file, machine.snapshot());
  }
  // Kept only once it is fully written, so a capture that throws is not among the files committed
  // later.
  captures_.push_back(std::move(file));
}

void HeadlessHost::commit_outputs() {
  std::vector<io::OutputFile*> outputs;
  if (wav_) outputs.push_back(&wav_->finish_writing());
  for (const auto& capture : captures_) outputs.push_back(capture.get());
  // The list only borrows the files; captures_ must own them until this returns.
  io::commit_together(outputs);
  captures_.clear();
}

void HeadlessHost::audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                             platform::Nanos) {
  if (!wav_) return;
  wav_->write(samples, count, rate_hz);
  if (wav_->full() && !wav_full_said_) {
    wav_full_said_ = true;
    // DOS output still buffered goes out first, so that the message appears after it on a shared
    // terminal.
    std::cout.flush();
    std::cerr << "zeb4: " << io::printable_name(wav_->path().string()) << ": full at "
              << wav_->largest_samples()
              << " samples (a WAV file's sizes are 32-bit, so it ends below 4 GiB); the rest of "
                 "the run's sound is not written\n";
  }
}

void HeadlessHost::console_out(char c) {
  console_.put(c);
}

}  // namespace zeb4::host
