// The registry of temporary files and the signal handler that removes them on an interrupt.
#include "tools/mkdisc/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/console_close.h"

namespace mkdisc {

namespace {

constexpr std::size_t kPathRoom = 1024;

// Fixed slots, so the handler touches no allocator: a slot's path is written while it is free
// and published by setting used.
struct Slot {
  std::atomic<bool> used{false};
  char path[kPathRoom];
};
Slot g_slots[kInterruptFileSlots];

const int kSignals[] = {
    SIGINT, SIGTERM,
#ifdef SIGBREAK
    SIGBREAK,  // Ctrl-Break on Windows
#endif
#ifdef SIGHUP
    SIGHUP,  // the terminal went away
#endif
};

void removeRegistered() {
  for (Slot& slot : g_slots)
    if (slot.used.load()) std::remove(slot.path);
}

extern "C" void removeAndEnd(int signalNumber) {
  removeRegistered();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

}  // namespace

void removeTemporaryFilesOnInterrupt() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signalNumber : kSignals) std::signal(signalNumber, removeAndEnd);
  platform::onConsoleClose(removeRegistered);
}

void registerTemporaryFile(const std::string& path) {
  if (path.empty() || path.size() >= kPathRoom) return;
  for (Slot& slot : g_slots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true);
    return;
  }
}

void forgetTemporaryFile(const std::string& path) {
  for (Slot& slot : g_slots)
    if (slot.used.load() && path == slot.path) slot.used.store(false);
}

}  // namespace mkdisc
