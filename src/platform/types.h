// Basic types of the emulated PC shared by every layer above it.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace zeb4::platform {

// Machine time in integer nanoseconds since the machine was started.
using Nanos = int64_t;
inline constexpr Nanos kNever = std::numeric_limits<Nanos>::max();
inline constexpr Nanos kNanosPerMicro = 1'000;
inline constexpr Nanos kNanosPerMilli = 1'000'000;
inline constexpr Nanos kNanosPerSecond = 1'000'000'000;

// A real-mode segment:offset reference.
struct FarPtr {
  uint16_t off = 0;
  uint16_t seg = 0;

  constexpr uint32_t linear() const { return (uint32_t{seg} << 4) + off; }
  // The 32-bit form stored in an interrupt vector: offset in the low word.
  constexpr uint32_t packed() const { return uint32_t{seg} << 16 | off; }
  static constexpr FarPtr from_packed(uint32_t v) {
    return FarPtr{uint16_t(v & 0xffff), uint16_t(v >> 16)};
  }
  constexpr bool is_null() const { return off == 0 && seg == 0; }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// Thrown by INT 21h 4Ch: the program ends with this exit status.
struct ProgramExit {
  int status = 0;
};

// Thrown when the host ends the run: the window was closed (status 0) or the
// headless time limit was reached (status 124).
struct HostStop {
  int status = 0;
};
inline constexpr int kStatusTimeLimit = 124;

// A host error (bad option, no display, bad script): exit status 2.
struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace zeb4::platform
