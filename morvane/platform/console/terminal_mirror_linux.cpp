// The terminal mirror on a Linux terminal: size, writing, and giving back.
//
// Everything drawn goes out in one write per refresh, without waiting
// (write_within(), terminal_restore_linux.h): the rest of an update the
// terminal did not take waits in unsent_ for the terminal to take bytes
// again. A write that fails for good means the terminal is gone: the mirror
// is headless from then on.
#include <sys/ioctl.h>
#include <unistd.h>

#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/platform/console/terminal_restore_linux.h"
#include "morvane/platform/process/foreground_linux.h"
#include "morvane/platform/process/signals_linux.h"

namespace morvane::platform {

void terminal_size(int fd, int& rows, int& columns) {
  winsize size{};
  rows = VirtualScreen::kRows;
  columns = VirtualScreen::kColumns;
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
}

TerminalMirror::TerminalMirror(const VirtualScreen& screen, int fd)
    : screen_(screen), fd_(fd), painter_(screen) {
  if (!may_take_terminal(fd_)) return;
  active_ = true;
  arm_screen_restore(fd_, ScreenPainter::leave_sequence());
  send(ScreenPainter::enter_sequence());
}

TerminalMirror::~TerminalMirror() {
  restore();
}

bool TerminalMirror::send(std::string_view more) {
  unsent_.append(more);
  if (unsent_.empty()) return true;
  const long taken = write_within(fd_, unsent_.data(), unsent_.size(), 0);
  if (taken < 0) {
    go_headless();
    return false;
  }
  unsent_.erase(0, static_cast<std::size_t>(taken));
  return unsent_.empty();
}

void TerminalMirror::refresh() {
  if (!active()) return;
  if (sysop_terminal_hung_up()) {
    // The board says the sysop's terminal went away; where it is still
    // there, it gets its own screen back before the mirror stops drawing.
    restore_screen();
    go_headless();
    return;
  }
  int rows = 0, columns = 0;
  terminal_size(fd_, rows, columns);
  if (rows != rows_ || columns != columns_) {
    rows_ = rows;
    columns_ = columns;
    painter_.invalidate();
  }
  if (!send()) {
    // Still taking the last update: this one is dropped.
    if (painter_.stale()) behind_ = true;
    return;
  }
  if (behind_) {
    behind_ = false;
    painter_.invalidate();
  }
  send(painter_.paint(rows_, columns_));
}

bool TerminalMirror::restore() {
  if (!active_ || restored_) return true;
  restored_ = true;
  unsent_ += ScreenPainter::leave_sequence();
  const long taken = write_within(fd_, unsent_.data(), unsent_.size(), kGiveBackMs);
  const bool given_back = taken == static_cast<long>(unsent_.size());
  unsent_.clear();
  // Only now: an end signal that came during the write gives the terminal
  // back itself (its bytes begin with CAN, which ends a sequence cut short),
  // where disarmed first it would have ended the run on the door's screen.
  disarm_screen_restore();
  return given_back;
}

void TerminalMirror::resume() {
  if (!active_ || !restored_) return;
  restored_ = false;
  behind_ = false;
  arm_screen_restore(fd_, ScreenPainter::leave_sequence());
  painter_.invalidate();
  send(ScreenPainter::enter_sequence());
}

void TerminalMirror::go_headless() {
  active_ = false;
  unsent_.clear();
  disarm_screen_restore();
}

}  // namespace morvane::platform
