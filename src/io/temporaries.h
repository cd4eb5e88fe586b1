// Files and folders that exist only while a command runs (an output's
// temporary, a private scratch folder): a terminating signal removes them
// before the program ends, so an interrupted command leaves nothing behind.
#pragma once

#include <signal.h>

#include <filesystem>

namespace zeb4::io {

// Handles SIGTERM, SIGINT, SIGHUP and SIGPIPE (each one not ignored when the
// program started, so that nohup still works): every temporary that is registered is
// removed, then the program ends by the same signal, with its usual status.
void remove_temporaries_on_signals();

// A registration; it ends when the object is destroyed or forget() is called.
// Register a name before creating the file, so that no moment exists in which
// the file is there but unknown to the handler.
class TemporaryName {
 public:
  enum class Kind { kFile, kFolder };
  TemporaryName() = default;
  explicit TemporaryName(const std::filesystem::path& path, Kind kind = Kind::kFile);
  ~TemporaryName() { forget(); }
  TemporaryName(TemporaryName&& other) noexcept : slot_(other.slot_) { other.slot_ = nullptr; }
  TemporaryName& operator=(TemporaryName&& other) noexcept;
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  // The file is no temporary any more (renamed into place, or removed).
  void forget();

  struct Slot;  // the registry's entry (temporaries.cpp)

 private:
  Slot* slot_ = nullptr;
};

// Holds those signals back for a scope: steps that must happen
// together (a set of renames) are not cut in the middle; a signal that comes
// meanwhile is handled when the scope ends.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  bool held_ = false;
  sigset_t saved_{};  // the thread's mask before
};

}  // namespace zeb4::io
