// The sysop's shell ended with the run, kept where a signal handler can reach it.
//
// The sysop's shell runs in a process group of its own (the terminal's
// foreground while it runs on the sysop's terminal, a session of its own on
// a watcher's). An end signal that comes meanwhile must not leave it running
// under the door's account after the door has gone: the shell that runs is
// named here, in static storage, while it runs, and end_armed_shell() ends
// its process group the way a terminal that hangs up does, and harder when
// that is not enough: SIGHUP (with SIGCONT, for a stopped job), then SIGTERM,
// then SIGKILL, each after kShellGraceMs while the shell still runs. It then
// gives the terminal's foreground back to the door's group, so that the
// terminal is as the run found it. Async-signal-safe: kill(), poll() on a
// process descriptor of the shell, tcsetpgrp(), on data set aside beforehand.
#pragma once

#include <sys/types.h>

namespace morvane::platform {

// How long the shell is given to end after SIGHUP, and again after SIGTERM.
inline constexpr int kShellGraceMs = 500;

// The shell that runs now: its process group's leader, a process descriptor
// of it (-1 when the system gives none), and the terminal whose foreground
// it holds, to be given back to `door_group` (-1: none).
void arm_shell_end(pid_t leader, int leader_descriptor, int terminal_fd, pid_t door_group) noexcept;
// The shell has ended, or was never started.
void disarm_shell_end() noexcept;
// Ends the armed shell as above, then disarms it; nothing when none is armed.
// Async-signal-safe.
void end_armed_shell() noexcept;

}  // namespace morvane::platform
