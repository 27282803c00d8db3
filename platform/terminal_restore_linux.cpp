// Static storage for putting the sysop's terminal back.
//
// A slot or the screen bytes are filled in completely before their "in use"
// flag is raised, and the flag is dropped before a slot is reused, with a
// signal fence in between, so a handler that interrupts the main flow at any
// point sees either a whole record or none.
#include "morvane/platform/terminal_restore_linux.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace platform {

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

void write_all(int fd, const char* bytes, std::size_t length) noexcept {
  while (length > 0) {
    ssize_t written = ::write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone or will not take more: nothing else to do
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

}  // namespace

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

void restore_screen() noexcept {
  if (!screen_restore.armed) return;
  screen_restore.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  write_all(screen_restore.fd, screen_restore.bytes, screen_restore.length);
}

void restore_terminal() noexcept {
  restore_screen();
  restore_terminal_modes();
}

}  // namespace platform
