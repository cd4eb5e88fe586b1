// A host for platform tests: records what the machine hands out and runs a
// callback at chosen machine times.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host_link.h"
#include "platform/machine.h"

namespace zeb4::platform::testing {

class FakeHost : public HostLink {
 public:
  Nanos next_service = kNever;
  std::function<void(Machine&)> on_service;
  std::vector<uint8_t> audio;
  std::vector<Nanos> audio_chunk_times;
  uint32_t audio_rate = 0;
  int audio_stops = 0;  // calls without bytes: the DSP stopped
  std::string console;
  int services = 0;

  Nanos next_service_time() override { return next_service; }
  void service(Machine& machine) override {
    ++services;
    next_service = kNever;
    if (on_service) on_service(machine);
  }
  void sleep_until(Nanos) override {}
  void audio_out(const uint8_t* samples, size_t count, uint32_t rate_hz, Nanos first) override {
    if (count == 0) {
      ++audio_stops;
      return;
    }
    audio.insert(audio.end(), samples, samples + count);
    audio_chunk_times.push_back(first);
    audio_rate = rate_hz;
  }
  void console_out(char c) override { console += c; }
};

}  // namespace zeb4::platform::testing
