// Static storage for the shell an end signal ends; see the header.
//
// The record is filled in completely before its "armed" flag is raised, and
// the flag is dropped first when it is disarmed, with a signal fence in
// between, so a handler that interrupts the main flow sees a whole record or
// none.
#include "morvane/platform/process/shell_end_linux.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace morvane::platform {

namespace {

struct ArmedShell {
  volatile std::sig_atomic_t armed = 0;
  pid_t keeper = -1;
  int descriptor = -1;
  int terminal = -1;
  pid_t door_group = -1;
};

ArmedShell shell;

long elapsed_ms(const timespec& since) noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

// Whether the keeper ends within `ms`: its process descriptor becomes
// readable then. Without one, the grace is slept whole and the keeper
// looked at once.
bool ends_within(int ms) noexcept {
  if (shell.descriptor >= 0) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      const long left = ms - elapsed_ms(start);
      pollfd ended{shell.descriptor, POLLIN, 0};
      const int ready = poll(&ended, 1, left > 0 ? static_cast<int>(left) : 0);
      if (ready > 0) return true;
      if (ready == 0 || errno != EINTR) return false;
    }
  }
  timespec grace{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&grace, nullptr);
  const pid_t reaped = waitpid(shell.keeper, nullptr, WNOHANG);
  return reaped == shell.keeper || (reaped < 0 && errno == ECHILD);
}

}  // namespace

void arm_shell_end(pid_t keeper, int keeper_descriptor, int terminal_fd,
                   pid_t door_group) noexcept {
  shell.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  shell.keeper = keeper;
  shell.descriptor = keeper_descriptor;
  shell.terminal = terminal_fd;
  shell.door_group = door_group;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  shell.armed = keeper > 0 ? 1 : 0;
}

void disarm_shell_end() noexcept {
  shell.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void end_armed_shell() noexcept {
  if (!shell.armed) return;
  shell.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  kill(shell.keeper, SIGTERM);
  if (!ends_within(kKeeperGraceMs)) kill(shell.keeper, SIGKILL);
  // Best effort: a terminal hung up meanwhile has no foreground to give.
  if (shell.terminal >= 0) (void)tcsetpgrp(shell.terminal, shell.door_group);
}

}  // namespace morvane::platform
