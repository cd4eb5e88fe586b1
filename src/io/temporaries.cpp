#include "io/temporaries.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace zeb4::io {

namespace fs = std::filesystem;

// The registry is a list that only grows; a slot is reused once forgotten,
// when its buffer is long enough. The signal handler walks it without locks:
// every field it reads is an atomic or is written before the slot's state
// says it is live, and no buffer is ever freed while the program runs.
struct TemporaryName::Slot {
  enum State : int { kFree, kFilling, kLive };
  std::atomic<int> state{kFree};
  bool folder = false;
  size_t capacity = 0;
  char* path = nullptr;
  Slot* next = nullptr;
};

namespace {

std::atomic<TemporaryName::Slot*> registry{nullptr};
// Most paths fit; a longer one gets a buffer of its own length.
constexpr size_t kShortestBuffer = 256;
// SIGPIPE too: a reader of stdout that goes away ends the program as quietly
// as an interrupt does, and as cleanly.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

void remove_registered(bool folders) {
  for (auto* slot = registry.load(std::memory_order_acquire); slot; slot = slot->next) {
    if (slot->state.load(std::memory_order_acquire) != TemporaryName::Slot::kLive) continue;
    if (slot->folder != folders) continue;
    if (folders) {
      (void)::rmdir(slot->path);
    } else {
      (void)::unlink(slot->path);
    }
  }
}

extern "C" void on_terminating_signal(int signal_number) {
  // Files first: a registered folder is empty once its files are gone.
  remove_registered(false);
  remove_registered(true);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(signal_number, &plain, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
}

}  // namespace

void remove_temporaries_on_signals() {
  for (const int signal_number : kSignals) {
    struct sigaction old {};
    if (::sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = on_terminating_signal;
    sigemptyset(&handler.sa_mask);
    for (const int other : kSignals) sigaddset(&handler.sa_mask, other);
    ::sigaction(signal_number, &handler, nullptr);
  }
}

TemporaryName::TemporaryName(const fs::path& path, Kind kind) {
  std::error_code error;
  // The handler may run after a change of folder: it gets the whole path.
  const std::string whole = fs::absolute(path, error).string();
  if (error) return;
  Slot* slot = nullptr;
  for (auto* s = registry.load(std::memory_order_acquire); s && !slot; s = s->next) {
    if (s->capacity <= whole.size()) continue;
    int free = Slot::kFree;
    if (s->state.compare_exchange_strong(free, Slot::kFilling)) slot = s;
  }
  if (!slot) {
    slot = new Slot;  // never freed: the handler may be walking the list
    slot->state.store(Slot::kFilling);
    slot->capacity = std::max(kShortestBuffer, whole.size() + 1);
    slot->path = new char[slot->capacity];
    slot->next = registry.load(std::memory_order_relaxed);
    while (!registry.compare_exchange_weak(slot->next, slot, std::memory_order_release)) {
    }
  }
  slot->folder = kind == Kind::kFolder;
  std::memcpy(slot->path, whole.c_str(), whole.size() + 1);
  slot->state.store(Slot::kLive, std::memory_order_release);
  slot_ = slot;
}

TemporaryName& TemporaryName::operator=(TemporaryName&& other) noexcept {
  if (this != &other) {
    forget();
    slot_ = other.slot_;
    other.slot_ = nullptr;
  }
  return *this;
}

void TemporaryName::forget() {
  if (slot_) slot_->state.store(Slot::kFree, std::memory_order_release);
  slot_ = nullptr;
}

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal_number : kSignals) sigaddset(&held, signal_number);
  held_ = ::pthread_sigmask(SIG_BLOCK, &held, &saved_) == 0;
}

SignalsHeld::~SignalsHeld() {
  if (held_) ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace zeb4::io
