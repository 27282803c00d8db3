// Static storage for putting the sysop's terminal back.
//
// A slot or the screen bytes are filled in completely before their "in use"
// flag is raised, and the flag is dropped before a slot is reused, with a
// signal fence in between, so a handler that interrupts the main flow at any
// point sees either a whole record or none.
#include "morvane/platform/console/terminal_restore_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace morvane::platform {

namespace {

struct SavedMode {
  volatile std::sig_atomic_t used = 0;
  int fd = -1;
  termios mode{};
};

constexpr int kModeSlots = 4;
SavedMode saved_modes[kModeSlots];

struct ScreenRestore {
  volatile std::sig_atomic_t armed = 0;
  int fd = -1;
  char bytes[64] = {};
  std::size_t length = 0;
};

ScreenRestore screen_restore;

// A descriptor write_within() has made non-blocking, with the file status
// flags it had.
struct LentDescriptor {
  volatile std::sig_atomic_t lent = 0;
  int fd = -1;
  int flags = 0;
};

LentDescriptor lent;

void give_back_descriptor() noexcept {
  if (!lent.lent) return;
  // F_SETFL with flags F_GETFL gave fails only for a descriptor closed
  // meanwhile, which has no mode left to give back.
  (void)fcntl(lent.fd, F_SETFL, lent.flags);
  lent.lent = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

long elapsed_ms(const timespec& since) noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

}  // namespace

long write_within(int fd, const char* bytes, std::size_t length, int wait_ms) noexcept {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  const bool lend = (flags & O_NONBLOCK) == 0;
  if (lend) {
    lent.fd = fd;
    lent.flags = flags;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    lent.lent = 1;
    // A descriptor that cannot be made non-blocking is not written at all:
    // a write could then wait for as long as the terminal takes nothing.
    if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
      give_back_descriptor();
      return -1;
    }
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  long written = 0;
  while (static_cast<std::size_t>(written) < length) {
    const ssize_t count = ::write(fd, bytes + written, length - static_cast<std::size_t>(written));
    if (count > 0) {
      written += count;
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const long left = wait_ms - elapsed_ms(start);
      if (left <= 0) break;
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, static_cast<int>(left));  // a hang-up shows at the next write
      continue;
    }
    written = -1;  // the terminal is gone
    break;
  }
  if (lend) give_back_descriptor();
  return written;
}

bool save_terminal_mode(int fd) {
  termios mode{};
  if (fd < 0 || tcgetattr(fd, &mode) != 0) return false;
  // The newest record goes above every slot in use, so restoring from the top
  // down puts the modes back in reverse order of saving.
  int top = kModeSlots - 1;
  while (top >= 0 && !saved_modes[top].used) --top;
  const int slot = top + 1;
  if (slot >= kModeSlots) return false;
  saved_modes[slot].fd = fd;
  saved_modes[slot].mode = mode;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  saved_modes[slot].used = 1;
  return true;
}

void forget_terminal_mode(int fd) {
  for (int slot = kModeSlots - 1; slot >= 0; --slot) {
    if (saved_modes[slot].used && saved_modes[slot].fd == fd) {
      saved_modes[slot].used = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      return;
    }
  }
}

std::optional<termios> enter_raw_mode(int fd) {
  termios mode;
  if (tcgetattr(fd, &mode) != 0) return std::nullopt;
  save_terminal_mode(fd);
  termios raw = mode;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    forget_terminal_mode(fd);  // the terminal is as it was: nothing to put back
    return std::nullopt;
  }
  return mode;
}

void leave_raw_mode(int fd, const termios& mode) {
  // A terminal that refuses (one hung up meanwhile) has no mode to go back
  // to; there is nothing else to do with it.
  while (tcsetattr(fd, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
  forget_terminal_mode(fd);
}

void restore_terminal_modes() noexcept {
  for (int slot = kModeSlots - 1; slot >= 0; --slot) {
    if (!saved_modes[slot].used) continue;
    while (tcsetattr(saved_modes[slot].fd, TCSANOW, &saved_modes[slot].mode) != 0 &&
           errno == EINTR) {
    }
  }
}

void arm_screen_restore(int fd, std::string_view bytes) {
  screen_restore.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t length =
      bytes.size() < sizeof screen_restore.bytes ? bytes.size() : sizeof screen_restore.bytes;
  std::memcpy(screen_restore.bytes, bytes.data(), length);
  screen_restore.length = length;
  screen_restore.fd = fd;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  screen_restore.armed = 1;
}

void disarm_screen_restore() noexcept {
  screen_restore.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

bool restore_screen() noexcept {
  if (!screen_restore.armed) return true;
  screen_restore.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return write_within(screen_restore.fd, screen_restore.bytes, screen_restore.length,
                      kGiveBackMs) == static_cast<long>(screen_restore.length);
}

void restore_terminal() noexcept {
  give_back_descriptor();  // a write of the main flow that the signal cut short
  restore_screen();
  restore_terminal_modes();
}

}  // namespace morvane::platform
