// Running the sysop's shell: fork, exec, wait, with the terminal handed over.
#include "morvane/platform/shell_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "morvane/platform/cp437.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/shell_end_linux.h"
#include "morvane/platform/terminal_restore_linux.h"
#include "morvane/platform/write_all_linux.h"

namespace platform {

namespace {

// The terminal's foreground group back to the door's own, when the door had it.
void take_foreground(int fd, pid_t door_group) {
  if (fd < 0 || !isatty(fd) || tcgetpgrp(fd) == door_group) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGTTOU, &ignore, &previous);  // tcsetpgrp from outside the foreground
  tcsetpgrp(fd, door_group);
  sigaction(SIGTTOU, &previous, nullptr);
}

}  // namespace

void exec_sysop_program(const std::string& program, int report_fd) {
  for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  execvp(program.c_str(), arguments);
  int error_number = errno;
  (void)!write(report_fd, &error_number, sizeof error_number);
  _exit(127);
}

std::string shell_notice(const VirtualScreen& screen, bool raw_terminal) {
  std::string text = cp437_to_utf8(screen.text());
  text.erase(text.find_last_not_of('\n') + 1);
  if (raw_terminal)
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
      text.replace(at, 1, "\r\n");
  return "\r\n" + text + "\r\n(exit, or Ctrl-D, leaves the shell)\r\n";
}

int reported_start_error(int report_fd) {
  int reported = 0;
  ssize_t got;
  do got = read(report_fd, &reported, sizeof reported);
  while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof reported) ? reported : 0;
}

bool LinuxShell::for_a_watcher() const {
  return keys_ != nullptr && watch_ != nullptr && keys_->last_key_from_watcher();
}

bool LinuxShell::may_run() {
  return !for_a_watcher() || watch_->typist_may_shell();
}

void LinuxShell::run(const std::string& program) {
  if (for_a_watcher()) {
    watch_->run_shell(program);  // a watcher gone meanwhile gets none, and nobody else does
    return;
  }
  const pid_t door_group = getpgrp();
  const bool had_foreground = isatty(0) && tcgetpgrp(0) == door_group;
  const bool on_terminal = mirror_ != nullptr && mirror_->active();
  if (mirror_ != nullptr) mirror_->restore();
  keyboard_.restore();
  // The terminal's own mode, as the shell gets it: what an end signal puts
  // back after ending a shell that changed it.
  const bool mode_saved = save_terminal_mode(0);
  if (on_terminal) write_all(1, shell_notice(screen_, false));

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) report[0] = report[1] = -1;
  int start_error = 0;
  pid_t child = fork();
  if (child == 0) {
    // A process group of its own, the terminal's foreground while it runs:
    // the sysop's Ctrl-C and Ctrl-\ reach the shell, never the door, and
    // the door's end signals can end the shell's whole group.
    setpgid(0, 0);
    if (had_foreground) tcsetpgrp(0, getpid());  // SIGTTOU is still ignored here
    exec_sysop_program(program, report[1]);
  }
  if (child < 0) start_error = errno;
  if (report[1] >= 0) close(report[1]);
  if (child > 0) {
    setpgid(child, child);  // either side may come first
    if (had_foreground) tcsetpgrp(0, child);
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    arm_shell_end(child, descriptor, had_foreground ? 0 : -1, door_group);
    if (report[0] >= 0) start_error = reported_start_error(report[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    disarm_shell_end();
    if (descriptor >= 0) close(descriptor);
  }
  if (report[0] >= 0) close(report[0]);

  if (mode_saved) forget_terminal_mode(0);
  if (had_foreground) take_foreground(0, door_group);
  keyboard_.resume();
  if (mirror_ != nullptr) mirror_->resume();
  if (start_error != 0) throw Failure(failure_from_errno(start_error), "cannot start " + program);
}

}  // namespace platform
