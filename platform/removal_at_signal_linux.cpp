// Static storage for the file a signal that ends the run removes.
#include "platform/removal_at_signal_linux.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/dos_names_linux.h"

namespace platform {

namespace {

// The flag is raised only while path holds a complete name.
struct ArmedRemoval {
  volatile std::sig_atomic_t armed = 0;
  char path[PATH_MAX] = {};
};

ArmedRemoval armed_removal;

// Gives an empty string when the current directory cannot be read, which arm_removal_at_signal()
// takes as a refusal.
std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char folder[PATH_MAX];
  if (::getcwd(folder, sizeof folder) == nullptr) return "";
  return join(folder, path);
}

}  // namespace

bool arm_removal_at_signal(const std::string& path) {
  const std::string full = absolute(path);
  // Lowered before path is touched, so a signal during the copy finds nothing armed. A refused
  // path therefore also disarms the earlier one.
  armed_removal.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (full.empty() || full.size() >= sizeof armed_removal.path) return false;
  std::memcpy(armed_removal.path, full.c_str(), full.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed_removal.armed = 1;
  return true;
}

void disarm_removal_at_signal(const std::string& path) {
  // A relative path matches only if the current directory is still the one it was armed from.
  if (!armed_removal.armed || absolute(path) != armed_removal.path) return;
  armed_removal.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void remove_at_signal() noexcept {
  if (!armed_removal.armed) return;
  // Lowered before the unlink, so a second signal arriving from here on does not remove the path
  // again.
  armed_removal.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ::unlink(armed_removal.path);
}

}  // namespace platform
