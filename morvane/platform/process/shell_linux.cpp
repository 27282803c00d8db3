// Running the sysop's shell: fork, exec, wait, with the terminal handed over.
#include "morvane/platform/process/shell_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "morvane/platform/console/terminal_restore_linux.h"
#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/process/shell_end_linux.h"
#include "morvane/platform/process/shell_start_linux.h"

namespace morvane::platform {

namespace {

// The terminal's foreground group back to the door's own, when the door had
// it. Best effort: a terminal gone meanwhile (hung up) has no foreground to
// give, and the door carries on without it. sigaction() cannot fail for a
// signal that may be caught, as every one here may.
void take_foreground(int fd, pid_t door_group) {
  if (fd < 0 || !isatty(fd) || tcgetpgrp(fd) == door_group) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGTTOU, &ignore, &previous);  // tcsetpgrp from outside the foreground
  (void)tcsetpgrp(fd, door_group);
  sigaction(SIGTTOU, &previous, nullptr);
}

}  // namespace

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
  // Like every write to the sysop's terminal, the notice is given a bound: a
  // terminal that stopped reading meanwhile does not hold the door here.
  if (on_terminal) {
    const std::string notice = shell_notice(screen_, false);
    write_within(1, notice.data(), notice.size(), kGiveBackMs);
  }

  std::vector<std::string> entries = shell_environment("");
  const std::vector<char*> environment = environment_array(entries);
  // Without the pipe (the system refused one) a program that cannot start
  // ends its child with code 127 unreported.
  PipeEnds report = open_pipe(O_CLOEXEC);
  int start_error = 0;
  UniqueDescriptor descriptor;
  const pid_t child = fork_shell(
      report.write_end.get(),
      [&] {
        // A process group of its own, the terminal's foreground while it
        // runs: the sysop's Ctrl-C and Ctrl-\ reach the shell, never the
        // door. A shell that gets neither (a terminal hung up meanwhile) is
        // not started: it would share the door's signals, or stop at its
        // first read from the background.
        if (setpgid(0, 0) != 0) report_start_failure(report.write_end.get());
        if (had_foreground && tcsetpgrp(0, getpid()) != 0)  // SIGTTOU is still ignored here
          report_start_failure(report.write_end.get());
        exec_sysop_program(program, report.write_end.get(), environment.data());
      },
      [&](pid_t keeper) {
        if (keeper < 0) return;
        descriptor.reset(static_cast<int>(syscall(SYS_pidfd_open, keeper, 0)));
        arm_shell_end(keeper, descriptor.get(), had_foreground ? 0 : -1, door_group);
      });
  if (child < 0) start_error = errno;
  report.write_end.reset();
  if (child > 0) {
    if (report.read_end.valid()) start_error = reported_start_error(report.read_end.get());
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    disarm_shell_end();  // before the process descriptor closes, at the end of the run
  }
  report.read_end.reset();

  if (mode_saved) forget_terminal_mode(0);
  if (had_foreground) take_foreground(0, door_group);
  keyboard_.resume();
  if (mirror_ != nullptr) mirror_->resume();
  if (start_error != 0) throw Failure(failure_from_errno(start_error), "cannot start " + program);
}

}  // namespace morvane::platform
