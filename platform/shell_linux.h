// The sysop's shell on Linux: a child process on the sysop's terminal.
//
// Before the program starts, the terminal mirror leaves its screen (main
// screen, colours and cursor back) and the keyboard puts the terminal's own
// mode back; the local screen's text (the door's words to the sysop about
// the shell) is printed there, with a line on how a Linux shell is left,
// and afterwards both take the terminal again. The program inherits
// standard input, output and error, the environment and the door's process
// group, with every signal at its default and none blocked. While it runs
// the door ignores SIGINT and SIGQUIT, which the sysop's Ctrl-C and Ctrl-Backslash
// at the shell raise for the whole foreground group; SIGTERM still ends the
// door. A shell that made itself the terminal's foreground group and did not
// give it back has it taken back for the door.
#pragma once

#include "platform/keyboard_linux.h"
#include "platform/shell.h"
#include "platform/terminal_mirror.h"

namespace platform {

class LinuxShell : public Shell {
 public:
  LinuxShell(TerminalKeyboard& keyboard, TerminalMirror* mirror, const VirtualScreen& screen)
      : keyboard_(keyboard), mirror_(mirror), screen_(screen) {}
  void run(const std::string& program) override;

 private:
  TerminalKeyboard& keyboard_;
  TerminalMirror* mirror_;
  const VirtualScreen& screen_;
};

}  // namespace platform
