// The local keyboard on a Linux terminal: raw mode, reading, hang-up.
#include "morvane/platform/keyboard/keyboard_linux.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "morvane/platform/console/terminal_restore_linux.h"
#include "morvane/platform/process/foreground_linux.h"
#include "morvane/platform/process/signals_linux.h"

namespace morvane::platform {

namespace {

termios raw_mode(termios mode) {
  mode.c_lflag &=
      ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);  // ISIG stays: Ctrl-C is SIGINT
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK);
  mode.c_cc[VMIN] = 0;  // read() returns what is there, never waits
  mode.c_cc[VTIME] = 0;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl-Z is a key
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;  // Ctrl-\ is a key
  return mode;
}

// How many looks that do not ask go by between two readings of the clock.
constexpr int kLooksPerClockReading = 16;

}  // namespace

TerminalKeyboard::TerminalKeyboard(Clock& clock, int fd) : clock_(clock), fd_(fd), decoder_(clock) {
  if (!may_take_terminal(fd_) || tcgetattr(fd_, &saved_) != 0) return;
  active_ = true;
  resume();
}

TerminalKeyboard::~TerminalKeyboard() {
  restore();
}

void TerminalKeyboard::restore() {
  if (!raw_) return;
  raw_ = false;
  // A terminal that refuses (hung up meanwhile) has no mode to go back to.
  if (active_) (void)tcsetattr(fd_, TCSANOW, &saved_);
  forget_terminal_mode(fd_);
}

void TerminalKeyboard::resume() {
  quiet_ = false;  // the terminal had another reader meanwhile
  if (!active_ || raw_) return;
  save_terminal_mode(fd_);
  const termios raw = raw_mode(saved_);
  // TCSANOW: keys typed before the run started are kept, not flushed.
  if (tcsetattr(fd_, TCSANOW, &raw) != 0) {
    forget_terminal_mode(fd_);  // the terminal is as it was: nothing to put back
    return;
  }
  raw_ = true;
}

bool TerminalKeyboard::key_waiting() {
  if (active_ && sysop_terminal_hung_up()) go_headless();
  if (!active_) return false;
  // Read only when everything decoded has been taken: what the sysop types
  // ahead waits in the terminal, not here.
  if (!decoder_.keys_buffered() && must_ask()) take_input();
  fresh_ = false;
  return active_ && decoder_.key_waiting();
}

bool TerminalKeyboard::must_ask() {
  if (!quiet_) return true;
  if (++looks_ < kLooksPerClockReading) return false;
  looks_ = 0;
  return clock_.monotonic_ms() - asked_ms_ >= kAskEveryMs;
}

void TerminalKeyboard::look_afresh() {
  if (!fresh_) quiet_ = false;
}

void TerminalKeyboard::watched(bool polled, bool readable) {
  quiet_ = polled && !readable;
  fresh_ = quiet_;
}

int TerminalKeyboard::read_byte() {
  return decoder_.read_byte();
}

int TerminalKeyboard::ms_until_escape_timeout() {
  return active_ ? decoder_.ms_until_escape_timeout() : -1;
}

void TerminalKeyboard::take_input() {
  char buffer[256];
  asked_ms_ = clock_.monotonic_ms();
  looks_ = 0;
  quiet_ = false;
  for (;;) {
    pollfd ready{fd_, POLLIN, 0};
    int result = poll(&ready, 1, 0);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) {
      quiet_ = result == 0;  // all there was is taken
      return;
    }
    if (!(ready.revents & POLLIN)) {  // hang-up or error with nothing to read
      go_headless();
      return;
    }
    ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      go_headless();  // EIO: the terminal is gone
      return;
    }
    if (count == 0) {
      if (ready.revents & POLLHUP) go_headless();
      return;
    }
    decoder_.feed(BytesView(buffer, static_cast<std::size_t>(count)));
    if (count < static_cast<ssize_t>(sizeof buffer)) {
      quiet_ = true;  // a short read took everything there was
      return;
    }
  }
}

void TerminalKeyboard::go_headless() {
  // A terminal still there (the board's hang-up signal, a terminal that
  // gives no more input) gets its own mode back; on one that is gone this
  // fails and changes nothing.
  restore();
  active_ = false;
  decoder_.clear();
}

}  // namespace morvane::platform
