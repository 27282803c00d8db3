// The sysop's shell on Linux: a child process on the sysop's terminal.
//
// Before the program starts, the terminal mirror leaves its screen (main
// screen, colours and cursor back) and the keyboard puts the terminal's own
// mode back; the local screen's text (the door's words to the sysop about
// the shell) is printed there, with a line on how a Linux shell is left,
// and afterwards both take the terminal again. The program inherits
// standard input, output and error, no other descriptor, and the
// environment without MORVANE_SOCKET, with every signal at its default and
// none blocked, in a process group of its own that is the terminal's
// foreground while it runs: the sysop's Ctrl-C and Ctrl-Backslash at the
// shell reach only the shell and what it runs, while the end signals sent
// to the door end the run and the shell with it (shell_end_linux.h). The
// shell runs under a keeper (shell_keeper_linux.h): when it ends, whatever
// it started and left running ends too. Then the door takes the terminal's
// foreground back.
//
// When the key that asked for the shell came from a watcher (sysop_keyboard.h),
// the shell runs on that watcher's terminal instead (watch_shell_linux.h),
// and only for a watcher who is the door's own user or root (may_run()).
#pragma once

#include <string>

#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/platform/keyboard/keyboard_linux.h"
#include "morvane/platform/keyboard/sysop_keyboard.h"
#include "morvane/platform/process/shell.h"
#include "morvane/platform/watch/watch_server_linux.h"

namespace morvane::platform {

class LinuxShell : public Shell {
 public:
  LinuxShell(TerminalKeyboard& keyboard, TerminalMirror* mirror, const VirtualScreen& screen,
             const SysopKeyboard* keys = nullptr, WatchServer* watch = nullptr)
      : keyboard_(keyboard), mirror_(mirror), screen_(screen), keys_(keys), watch_(watch) {}
  bool may_run() override;
  void run(const std::string& program) override;

 private:
  bool for_a_watcher() const;

  TerminalKeyboard& keyboard_;
  TerminalMirror* mirror_;
  const VirtualScreen& screen_;
  const SysopKeyboard* keys_;
  WatchServer* watch_;
};

}  // namespace morvane::platform
