// Signals: how the run ends or carries on when the system or a hang-up says so.
//
// The end signals, SIGTERM, SIGINT, SIGQUIT, SIGXCPU (the CPU time allowed
// is used up) and SIGPWR (the power is failing), end the run at once: the
// handler removes the files armed for it (the node's watch socket, the
// node-lock file this run holds; signal_removals_linux.h), ends the sysop's
// shell when one runs (shell_end_linux.h) and puts the terminals back (the
// terminal restore record: the mirror's screen bytes, the saved modes of
// the keyboard and of the caller's terminal on standard input), then
// restores the signal's default action and raises it again, so the process
// ends at once with the conventional status (killed by that signal;
// SIGQUIT and SIGXCPU without a core dump, which would only put the run's
// memory on the node's disk). Nothing else of the run's own clean-up
// happens then: the board sends these only to a door it has given up on.
//
// SIGHUP depends on who is on standard input and output:
// - when they are the caller's line (MORVANE_STDIO=1), it means the caller
//   hung up: a flag is raised that the line reads, through hangup_received(),
//   as carrier loss at its next access;
// - otherwise it means the sysop's terminal went away: the mirror stops
//   drawing and the keyboard gives no more keys (sysop_terminal_hung_up()),
//   and the caller is served to the end.
// SIGPIPE is ignored process-wide: a write to a closed pipe or socket then
// fails with EPIPE where it is made. SIGTTIN and SIGTTOU are ignored too: a
// run in the background of its terminal is never stopped by it (it takes
// no terminal from the background to begin with, see foreground_linux.h).
// And SIGTSTP: a door stopped midway would hold its caller and the node
// with nobody to go on (the keyboard's Ctrl-Z is a key, not this signal).
// The other signals whose default ends a process and that the door has no
// use for are ignored, so that a stray one never ends a run without its
// clean-up: SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGSTKFLT
// and the real-time signals; and SIGXFSZ, after which a write over the file
// size limit fails with EFBIG (failure 61) where it is made. The faults of
// the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
// SIGSYS) keep their default.
//
// A board sends SIGHUP, SIGTERM five seconds later and then SIGKILL; every
// handler here finishes in microseconds, but for the end of a sysop's shell
// that stays after SIGHUP (at most twice its grace, a second, and a little
// more). The terminal is also put back, and the armed files removed, at
// exit() (an atexit hook), for a path that ends the process without
// unwinding.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace morvane::platform {

// The end signals, in the order above.
inline constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGQUIT, SIGXCPU, SIGPWR};

// Ignores the signals above that the run has no use for (SIGUSR1, SIGXFSZ,
// the real-time signals, ...); install_signal_handlers() does it too.
void ignore_unused_signals();

// Installs the handlers above. line_is_stdio: standard input and output are
// the caller's line. Safe to call more than once (the last call wins).
void install_signal_handlers(bool line_is_stdio);

// Installs `handler` for signal `number`, with SA_RESTART; the signals
// `blocked` (and `number` itself) wait while the handler runs. A number that
// is no signal, or one that cannot be caught, throws std::system_error.
void install_signal_handler(int number, void (*handler)(int),
                            std::initializer_list<int> blocked = {});

// A descriptor that turns readable when SIGHUP arrives, for the event wait
// to poll: a signal that comes just before the wait goes to sleep (after the
// last look at the flags below, before poll()) still wakes it at once, where
// an interrupted poll() alone would miss it and sleep its whole time-out.
// -1 before install_signal_handlers(). drain_signal_wakes() empties it once
// the wake is taken; the flags below keep what arrived.
int signal_wake_descriptor();
void drain_signal_wakes();

// SIGHUP arrived while standard input and output are the caller's line.
bool hangup_received();
// SIGHUP arrived while they are the sysop's terminal.
bool sysop_terminal_hung_up();

}  // namespace morvane::platform
