// The keeper: the process between the door and the sysop's shell, which
// ends the shell whole.
//
// A shell with job control puts each job in a process group of its own, and
// a program can leave its group or session (setsid, a double fork), so no
// one group or session holds everything started from the shell. And the
// shell on the node's terminal must stay in the door's session, whose
// controlling terminal that is. So the door forks a keeper, which makes
// itself a child subreaper (PR_SET_CHILD_SUBREAPER) and forks the shell:
// every process started from the shell is then a descendant of the keeper
// for as long as it runs, however it detaches, since an orphan goes to its
// nearest subreaper.
//
// The keeper holds nothing of the door's: before it forks the shell it
// closes every descriptor but the terminal's (0, 1, 2) and the start report
// pipe, and once the shell is forked it lets go of those too. It waits in
// sigwaitinfo() for one of two things:
// - the shell ends (the sysop left it, or its terminal hung up): what it
//   started and left running ends with it;
// - SIGTERM: the door asks it to end the shell with the run, or the door is
//   gone (the keeper's parent-death signal, so even a door killed by
//   SIGKILL takes its shell with it).
// Either way every descendant gets SIGHUP and SIGCONT (for a stopped job);
// those still there after kShellGraceMs get SIGTERM, and after the same
// again SIGKILL, until none is left; then the keeper ends. The descendants
// are found in /proc, by their parents. Every other signal is ignored by
// the keeper, so that one sent to the door's process group never ends it
// before its work is done.
#pragma once

#include <sys/types.h>

#include <functional>

namespace morvane::platform {

// The keeper's side of fork_shell() (shell_start_linux.h), in the child of
// the door `door`: forks the shell, which runs `start`, and keeps it as
// above. A fork that fails is written to report_fd (exec_sysop_program's
// report pipe) as its errno. Never returns.
[[noreturn]] void keep_shell(pid_t door, int report_fd, const std::function<void()>& start);

}  // namespace morvane::platform
