// The headless host: virtual (or real) time, the input and capture script,
// the WAV file of the sound card's stream, DOS output to a stream.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "host/common/console_text.h"
#include "host/common/options.h"
#include "host/common/script_player.h"
#include "io/files.h"
#include "io/wav_writer.h"
#include "platform/host_link.h"
#include "platform/machine.h"

namespace zeb4::host {

class HeadlessHost : public platform::HostLink {
 public:
  // `wav` may be null; it and `console` must outlive the host. The script's
  // shots and states are written under `outputs` (which protect the run's
  // inputs, such as the container) to temporaries as they are taken, and
  // moved into place only by commit_outputs(): a run that fails replaces no
  // earlier file.
  HeadlessHost(Script script, io::WavWriter* wav, std::ostream& console,
               io::OutputRules outputs = {});

  platform::Nanos next_service_time() override;
  // Runs every script action that has come due before the machine's time
  // limit, which the machine enforces; throws HostStop{0} at the script's end.
  void service(platform::Machine& machine) override;
  // Real time only: sleeps until the host clock reaches the deadline.
  void sleep_until(platform::Nanos deadline) override;
  void audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz,
                 platform::Nanos first_sample_time) override;
  void console_out(char c) override;

  void attach(platform::Machine& machine) { machine_ = &machine; }
  // Moves the WAV file and every shot and state into place, all or none.
  // Throws io::FileError.
  void commit_outputs();
  // The run ends with status 0 once the script has run to its end (its last
  // wait included), unless the time limit comes first.
  void stop_at_script_end() { script_end_ = player_.script().end; }
  size_t actions_done() const { return player_.actions_done(); }
  Console& console() { return console_; }

 private:
  void write_capture(platform::Machine& machine, ActionKind kind, const std::string& name);

  platform::Machine* machine_ = nullptr;
  ScriptPlayer player_;
  // The script and its key feed change only when they are served, so their
  // next time is worked out then: the machine asks after every operation.
  platform::Nanos next_service_ = platform::kNever;
  io::OutputRules outputs_;
  platform::Nanos script_end_ = platform::kNever;
  io::WavWriter* wav_ = nullptr;
  bool wav_full_said_ = false;
  std::vector<std::unique_ptr<io::OutputFile>> captures_;  // written, not yet in place
  Console console_;
};

using platform::kStatusTimeLimit;

// The headless run of the magazine that `options` describe; returns its exit
// status. Throws platform::HostError, or io::FileError for a WAV file that
// could not be written.
int run_headless(const HostOptions& options);

}  // namespace zeb4::host
