// Starting the sysop's program, for the shell on the sysop's terminal
// (shell_linux.h) and on a watcher's (watch_shell_linux.h) alike, and what
// the terminal shows before it starts.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "morvane/platform/console/video.h"

namespace morvane::platform {

// The environment the sysop's program gets: the door's, without
// MORVANE_SOCKET (the caller's line is no business of the shell's, and its
// descriptor is not open there), and with TERM as `term` unless that is
// empty. Built before the fork.
std::vector<std::string> shell_environment(const std::string& term);

// The entries as an environment array, pointing into `entries`.
std::vector<char*> environment_array(std::vector<std::string>& entries);

// The child's side of starting a shell: every signal at its default and
// none blocked, then `program` with `environment`; a failed exec writes
// its errno to report_fd and ends the child. The parent reads it with
// reported_start_error() (0 when the exec went through and closed the
// close-on-exec pipe).
[[noreturn]] void exec_sysop_program(const std::string& program, int report_fd,
                                     char* const* environment);
int reported_start_error(int report_fd);
// The child's side of a start that failed before the exec: errno written to
// report_fd, then the child ends with code 127.
[[noreturn]] void report_start_failure(int report_fd);

// Forks the shell's keeper (shell_keeper_linux.h), which forks the shell:
// that runs `start` (it must not return: it ends in exec_sysop_program(),
// or in _exit()), with nothing of the door's open but the terminal (0, 1,
// 2) and report_fd. Runs `arm` in the door with the keeper's number, or -1
// when fork() failed (errno is kept for the caller); the shell has ended,
// and everything started from it, once the keeper has. The signals that
// end a run are held (EndSignalsHeld) from before the fork until `arm` has
// returned: one that comes in between, after the keeper is there but
// before `arm` names it for end_armed_shell(), would end the run and leave
// the shell running. The keeper and the shell start with them held as
// well, and exec_sysop_program() sets every signal to its default before it
// lets them go, so the door's handlers never run in either.
pid_t fork_shell(int report_fd, const std::function<void()>& start,
                 const std::function<void(pid_t)>& arm);

// What the sysop's terminal shows before the shell starts: the local
// screen's text (the door's words about the shell) and a line on how a Linux
// shell is left. For a terminal in raw mode (a watcher's) every line ends in
// CR LF; a terminal in its own mode turns LF into CR LF itself.
std::string shell_notice(const VirtualScreen& screen, bool raw_terminal);

}  // namespace morvane::platform
