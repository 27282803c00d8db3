// Starting the sysop's program, for the shell on the sysop's terminal
// (shell_linux.h) and on a watcher's (watch_shell_linux.h) alike, and what
// the terminal shows before it starts.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "morvane/platform/console/video.h"

namespace morvane::platform {

// The child's side of starting a shell: every signal at its default and
// none blocked, then `program`; a failed exec writes its errno to report_fd
// and ends the child. The parent reads it with reported_start_error() (0
// when the exec went through and closed the close-on-exec pipe).
[[noreturn]] void exec_sysop_program(const std::string& program, int report_fd);
int reported_start_error(int report_fd);
// The child's side of a start that failed before the exec: errno written to
// report_fd, then the child ends with code 127.
[[noreturn]] void report_start_failure(int report_fd);

// Forks the shell's child, which runs `start` (it must not return: it ends in
// exec_sysop_program(), or in _exit()), and runs `arm` in the door with the
// child's number, or -1 when fork() failed (errno is kept for the caller).
// The signals that end a run are held (EndSignalsHeld) from before the fork
// until `arm` has returned: one that comes in between, after the shell is
// there but before `arm` names it for end_armed_shell(), would end the run
// and leave the shell running. The child starts with them held as well, and
// exec_sysop_program() sets every signal to its default before it lets them
// go, so the door's handlers never run in the child.
pid_t fork_shell(const std::function<void()>& start, const std::function<void(pid_t)>& arm);

// What the sysop's terminal shows before the shell starts: the local
// screen's text (the door's words about the shell) and a line on how a Linux
// shell is left. For a terminal in raw mode (a watcher's) every line ends in
// CR LF; a terminal in its own mode turns LF into CR LF itself.
std::string shell_notice(const VirtualScreen& screen, bool raw_terminal);

}  // namespace morvane::platform
