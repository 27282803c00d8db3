// The terminal mirror on a Linux terminal: size, writing, and giving back.
//
// Everything drawn goes out in one write per refresh (retried over EINTR and
// partial writes). A write that fails for good means the terminal is gone: the
// mirror is headless from then on.
#include <sys/ioctl.h>
#include <unistd.h>

#include "morvane/platform/foreground_linux.h"
#include "morvane/platform/signals_linux.h"
#include "morvane/platform/terminal_mirror.h"
#include "morvane/platform/terminal_restore_linux.h"
#include "morvane/platform/write_all_linux.h"

namespace platform {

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
  if (!write_all(fd_, ScreenPainter::enter_sequence())) go_headless();
}

TerminalMirror::~TerminalMirror() {
  restore();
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
  const std::string update = painter_.paint(rows_, columns_);
  if (!update.empty() && !write_all(fd_, update)) go_headless();
}

void TerminalMirror::restore() {
  if (!active_ || restored_) return;
  restored_ = true;
  disarm_screen_restore();
  write_all(fd_, ScreenPainter::leave_sequence());
}

void TerminalMirror::resume() {
  if (!active_ || !restored_) return;
  restored_ = false;
  arm_screen_restore(fd_, ScreenPainter::leave_sequence());
  painter_.invalidate();
  if (!write_all(fd_, ScreenPainter::enter_sequence())) go_headless();
}

void TerminalMirror::go_headless() {
  active_ = false;
  disarm_screen_restore();
}

}  // namespace platform
