// Static storage for the files a signal handler removes.
//
// A slot is filled in completely before its "armed" flag is raised, and the
// flag is dropped before the slot is reused, with a signal fence in
// between, so a handler that interrupts the main flow sees a whole record
// or none.
#include "morvane/platform/process/signal_removals_linux.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "morvane/platform/process/signals_linux.h"

namespace morvane::platform {

namespace {

struct Removal {
  volatile std::sig_atomic_t armed = 0;
  char path[256] = {};
  dev_t device = 0;
  ino_t inode = 0;
};

constexpr int kSlots = 4;
Removal removals[kSlots];

}  // namespace

int arm_removal(std::string_view path, dev_t device, ino_t inode) {
  if (path.empty() || path.size() >= sizeof removals[0].path) return -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    Removal& removal = removals[slot];
    if (removal.armed) continue;
    std::memcpy(removal.path, path.data(), path.size());
    removal.path[path.size()] = '\0';
    removal.device = device;
    removal.inode = inode;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    removal.armed = 1;
    return slot;
  }
  return -1;
}

void disarm_removal(int slot) noexcept {
  if (slot < 0 || slot >= kSlots) return;
  removals[slot].armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void remove_armed_files() noexcept {
  for (Removal& removal : removals) {
    if (!removal.armed) continue;
    removal.armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    unlink_if_same(removal.path, removal.device, removal.inode);
  }
}

void unlink_if_same(const char* path, dev_t device, ino_t inode) noexcept {
  struct stat now {};
  if (lstat(path, &now) == 0 && now.st_dev == device && now.st_ino == inode) unlink(path);
}

EndSignalsHeld::EndSignalsHeld() {
  sigset_t end_signals;
  sigemptyset(&end_signals);
  for (int number : kEndSignals) sigaddset(&end_signals, number);
  sigaddset(&end_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &end_signals, &before_);
}

EndSignalsHeld::~EndSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace morvane::platform
