// The sysop's shell ended with the run, kept where a signal handler can reach it.
//
// The sysop's shell runs under a keeper of its own (shell_keeper_linux.h),
// which ends it and everything started from it. An end signal that comes
// meanwhile must not leave them running under the door's account after the
// door has gone: the keeper that runs is named here, in static storage,
// while the shell runs, and end_armed_shell() sends it SIGTERM and waits
// for its end, the keeper's own graces and a little more (SIGHUP, then
// SIGTERM, then SIGKILL to every process of the shell, each after
// kShellGraceMs while any is left); a keeper that does not end by then is
// killed. It then gives the terminal's foreground back to the door's group,
// so that the terminal is as the run found it. Async-signal-safe: kill(),
// poll() on a process descriptor of the keeper, tcsetpgrp(), on data set
// aside beforehand.
#pragma once

#include <sys/types.h>

namespace morvane::platform {

// How long the shell is given to end after SIGHUP, and again after SIGTERM.
inline constexpr int kShellGraceMs = 500;
// How long the keeper is given to end the shell whole.
inline constexpr int kKeeperGraceMs = 3 * kShellGraceMs;

// The shell that runs now: its keeper, a process descriptor of it (-1 when
// the system gives none), and the terminal whose foreground the shell
// holds, to be given back to `door_group` (-1: none).
void arm_shell_end(pid_t keeper, int keeper_descriptor, int terminal_fd, pid_t door_group) noexcept;
// The shell has ended, or was never started.
void disarm_shell_end() noexcept;
// Ends the armed shell as above, then disarms it; nothing when none is armed.
// Async-signal-safe.
void end_armed_shell() noexcept;

}  // namespace morvane::platform
