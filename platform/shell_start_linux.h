// Starting the sysop's program, for the shell on the sysop's terminal
// (shell_linux.h) and on a watcher's (watch_shell_linux.h) alike, and what
// the terminal shows before it starts.
#pragma once

#include <string>

#include "morvane/platform/video.h"

namespace platform {

// The child's side of starting a shell: every signal at its default and
// none blocked, then `program`; a failed exec writes its errno to report_fd
// and ends the child. The parent reads it with reported_start_error() (0
// when the exec went through and closed the close-on-exec pipe).
[[noreturn]] void exec_sysop_program(const std::string& program, int report_fd);
int reported_start_error(int report_fd);

// What the sysop's terminal shows before the shell starts: the local
// screen's text (the door's words about the shell) and a line on how a Linux
// shell is left. For a terminal in raw mode (a watcher's) every line ends in
// CR LF; a terminal in its own mode turns LF into CR LF itself.
std::string shell_notice(const VirtualScreen& screen, bool raw_terminal);

}  // namespace platform
