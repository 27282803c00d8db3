// The sysop's shell ended with the run by an end signal, even one that comes
// at the shell's start: after the fork, before the door has named the shell
// for the signal handlers. Such a signal ended the door there and left the
// shell running under the door's account; now it waits until the shell is
// armed, and the shell ends with the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/process/shell_end_linux.h"
#include "morvane/platform/process/shell_start_linux.h"
#include "morvane/platform/process/signals_linux.h"
#include "morvane/testing/fake_machine.h"

namespace {

// Whether `pid` ends (or has ended) within `ms`.
bool ends_within(pid_t pid, int ms) {
  const morvane::platform::UniqueDescriptor ended(
      static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  if (!ended.valid()) return errno == ESRCH;
  pollfd ready{ended.get(), POLLIN, 0};
  return poll(&ready, 1, ms) == 1;
}

TEST(ShellEnd, AnEndSignalAtTheShellsStartEndsTheShellWithTheRun) {
  // The test waits for the shell's end through a process descriptor; where
  // the system (or memcheck, which lacks the call) gives none, it cannot.
  const morvane::platform::UniqueDescriptor own(
      static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0)));
  if (!own.valid() && errno == ENOSYS) GTEST_SKIP() << "no process descriptors here";
  morvane::testing::TempDir dir;
  // A shell that stays until it is signalled, as a sysop at its prompt does.
  dir.write("sysop-shell", "#!/bin/sh\nexec sleep 600\n");
  ASSERT_EQ(chmod(dir.file("sysop-shell").c_str(), 0755), 0);
  static std::string program;
  program = dir.file("sysop-shell");
  for (const int number : {SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(number));
    static int signal_number;
    signal_number = number;
    morvane::platform::PipeEnds shells = morvane::platform::open_pipe(O_CLOEXEC);
    ASSERT_TRUE(shells.read_end.valid());
    static int shells_fd;
    shells_fd = shells.write_end.get();
    const pid_t door = fork();
    ASSERT_GE(door, 0);
    if (door == 0) {
      morvane::platform::install_signal_handlers(false);
      morvane::platform::fork_shell(
          [] {
            setpgid(0, 0);
            morvane::platform::exec_sysop_program(program, -1);
          },
          [](pid_t shell) {
            setpgid(shell, shell);
            (void)!write(shells_fd, &shell, sizeof shell);
            // The end signal comes now, before the shell is named.
            kill(getpid(), signal_number);
            morvane::platform::arm_shell_end(
                shell, static_cast<int>(syscall(SYS_pidfd_open, shell, 0)), -1, -1);
          });
      _exit(0);  // not reached: the signal ends the run once the shell is armed
    }
    shells.write_end.reset();
    pid_t shell = 0;
    ASSERT_EQ(read(shells.read_end.get(), &shell, sizeof shell),
              static_cast<ssize_t>(sizeof shell));
    int status = 0;
    ASSERT_EQ(waitpid(door, &status, 0), door);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;
    const bool ended = ends_within(shell, 5000);
    EXPECT_TRUE(ended) << "the sysop's shell outlived the run";
    if (!ended) kill(shell, SIGKILL);
    waitpid(shell, nullptr, WNOHANG);  // when this process is the orphans' reaper
  }
}

}  // namespace
