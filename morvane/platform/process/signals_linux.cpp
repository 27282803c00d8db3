// The signal handlers. Each does only async-signal-safe work: setting a
// sig_atomic_t flag and write() to the wake pipe, or write() and tcsetattr()
// through the terminal restore record, lstat() and unlink() of the armed
// files, kill() and poll() for the sysop's shell, then signal() and raise().
#include "morvane/platform/process/signals_linux.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>

#include "morvane/platform/console/terminal_restore_linux.h"
#include "morvane/platform/process/shell_end_linux.h"
#include "morvane/platform/process/signal_removals_linux.h"

namespace morvane::platform {

namespace {

volatile std::sig_atomic_t line_is_stdio_flag = 0;
volatile std::sig_atomic_t caller_hung_up = 0;
volatile std::sig_atomic_t sysop_hung_up = 0;
// The self-pipe of signal_wake_descriptor(): [0] read, [1] written by the handler.
int wake_pipe[2] = {-1, -1};

extern "C" void on_end_signal(int number) {
  // The files first: unlink() never waits, while putting the screen back
  // writes to a terminal that may have stopped taking bytes (a frozen remote
  // session), and the board's SIGKILL would then find the node's lock and
  // socket still there.
  remove_armed_files();
  // The shell before the terminal: a shell ended hard may leave the
  // terminal in a mode of its own, which the saved one then replaces.
  end_armed_shell();
  restore_terminal();
  if (number == SIGQUIT || number == SIGXCPU) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }
  // The default action ends the process as that signal does; the signal is
  // blocked while this handler runs and is taken as soon as it returns.
  std::signal(number, SIG_DFL);
  std::raise(number);
}

extern "C" void on_hangup(int) {
  if (line_is_stdio_flag)
    caller_hung_up = 1;
  else
    sysop_hung_up = 1;
  // A full pipe already wakes the wait: a failed write changes nothing.
  const int saved_errno = errno;
  if (wake_pipe[1] >= 0) {
    const ssize_t written = ::write(wake_pipe[1], "h", 1);
    static_cast<void>(written);
  }
  errno = saved_errno;
}

extern "C" void restore_at_exit() {
  remove_armed_files();
  end_armed_shell();
  restore_terminal();
}

}  // namespace

namespace {

// Installs `handler` for signal `number` with SA_RESTART, `blocked` waiting
// while it runs. Interrupted reads and writes carry on; poll() still returns
// EINTR, so the one event wait wakes at once.
void install(int number, void (*handler)(int), const sigset_t& blocked) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = blocked;
  action.sa_flags = SA_RESTART;
  if (sigaction(number, &action, nullptr) != 0)
    throw std::system_error(errno, std::generic_category(),
                            "sigaction for signal " + std::to_string(number));
}

}  // namespace

void install_signal_handler(int number, void (*handler)(int), std::initializer_list<int> blocked) {
  sigset_t mask;
  sigemptyset(&mask);
  for (int other : blocked) sigaddset(&mask, other);
  install(number, handler, mask);
}

void ignore_unused_signals() {
  // signal() fails only for a number that is no signal or cannot be caught;
  // none of these is either. The real-time signals below SIGRTMIN are the C
  // library's own.
  for (int number : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXFSZ})
    std::signal(number, SIG_IGN);
#ifdef SIGSTKFLT
  std::signal(SIGSTKFLT, SIG_IGN);
#endif
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) std::signal(number, SIG_IGN);
}

void install_signal_handlers(bool line_is_stdio) {
  static bool exit_hook_set = false;
  if (!exit_hook_set) {
    std::atexit(restore_at_exit);
    exit_hook_set = true;
  }
  line_is_stdio_flag = line_is_stdio ? 1 : 0;
  // Without the pipe (no descriptors left) an interrupted poll() is the
  // wake, as it is for every signal.
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
    wake_pipe[0] = wake_pipe[1] = -1;
  // One end signal's handler is not cut short by another, nor by SIGHUP:
  // each step of it marks itself done as it starts, so a second handler
  // would skip it.
  sigset_t end_and_hang_up;
  sigemptyset(&end_and_hang_up);
  for (int number : kEndSignals) sigaddset(&end_and_hang_up, number);
  sigaddset(&end_and_hang_up, SIGHUP);
  for (int number : kEndSignals) install(number, on_end_signal, end_and_hang_up);
  install_signal_handler(SIGHUP, on_hangup);
  // std::signal() fails only for a number that is no signal or cannot be
  // caught; these can be.
  std::signal(SIGPIPE, SIG_IGN);
  // A run that finds itself in the background of its terminal (moved there
  // after it took the terminal) must not stop for good: reading the terminal
  // then fails (the keyboard goes headless), and putting its mode back at
  // the end, in a signal handler too, goes through.
  std::signal(SIGTTIN, SIG_IGN);
  std::signal(SIGTTOU, SIG_IGN);
  std::signal(SIGTSTP, SIG_IGN);
  ignore_unused_signals();
}

int signal_wake_descriptor() {
  return wake_pipe[0];
}

void drain_signal_wakes() {
  if (wake_pipe[0] < 0) return;
  char bytes[64];
  while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool hangup_received() {
  return caller_hung_up != 0;
}
bool sysop_terminal_hung_up() {
  return sysop_hung_up != 0;
}

}  // namespace morvane::platform
