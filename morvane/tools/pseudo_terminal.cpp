// The pseudo-terminal of the tests.
#include "morvane/tools/pseudo_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <thread>

namespace morvane::tools {

namespace {

// Reads whatever is there now, without waiting.
void drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    // A zero timeout makes poll only look. After a hang-up, bytes still buffered show as POLLIN
    // and are read first; a hang-up alone ends the loop.
    if (poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return;
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) return;
    into.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

PseudoTerminal::PseudoTerminal(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&controller_, &terminal_, nullptr, nullptr, &size) != 0) {
    // Keeps ok() false and makes both closing methods do nothing.
    controller_ = terminal_ = -1;
  }
}

PseudoTerminal::~PseudoTerminal() {
  close_terminal();
  hang_up();
}

std::string PseudoTerminal::capture(const std::function<void()>& body) {
  std::string output;
  int stop[2];
  if (pipe(stop) != 0) return output;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      // Sleeps on two things at once, terminal output and the stop pipe, so the end of the body
      // wakes the reader even when nothing was written.
      pollfd ready[2] = {{controller_, POLLIN, 0}, {stop[0], POLLIN, 0}};
      if (poll(ready, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (ready[0].revents & POLLIN) {
        ssize_t count = read(controller_, buffer, sizeof buffer);
        if (count > 0) output.append(buffer, static_cast<std::size_t>(count));
        // Output goes before the stop signal: the pipe is looked at only when a poll shows no
        // terminal input.
        continue;
      }
      if (ready[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
      if (ready[1].revents) break;
    }
    drain(controller_, output);
  });
  body();
  char done = 1;
  (void)!write(stop[1], &done, 1);
  // The join must come before the pipe is closed and the output returned, as the reader uses both
  // until it ends.
  reader.join();
  close(stop[0]);
  close(stop[1]);
  return output;
}

void PseudoTerminal::type(std::string_view bytes) {
  // A write may take only part of the bytes, so the loop goes on with the rest. An interrupted
  // call is retried; another error drops what is left.
  while (!bytes.empty()) {
    ssize_t count = write(controller_, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void PseudoTerminal::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel signals a changed size to the terminal's foreground process group with SIGWINCH.
  ioctl(controller_, TIOCSWINSZ, &size);
}

void PseudoTerminal::hang_up() {
  if (controller_ >= 0) close(controller_);
  // Makes a second call, such as the destructor's, harmless, and turns ok() false.
  controller_ = -1;
}

void PseudoTerminal::close_terminal() {
  if (terminal_ >= 0) close(terminal_);
  terminal_ = -1;
}

}  // namespace morvane::tools
