// The sysop's shell ended with the run by an end signal, even one that comes
// at the shell's start: after the fork, before the door has named the shell
// (its keeper) for the signal handlers. Such a signal ended the door there
// and left the shell running under the door's account; now it waits until
// the shell is armed, and the shell ends with the run, and so does a job it
// started.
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
#include <sstream>
#include <string>
#include <vector>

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
  // A shell that stays until it is signalled, as a sysop at its prompt does,
  // with a job in the background. It tells both when both run.
  dir.write("sysop-shell",
            "#!/bin/sh\n"
            "sleep 600 &\n"
            "echo $$ $!\n"
            "exec sleep 600\n");
  ASSERT_EQ(chmod(dir.file("sysop-shell").c_str(), 0755), 0);
  static std::string program;
  program = dir.file("sysop-shell");
  for (const int number : {SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(number));
    static int signal_number;
    signal_number = number;
    // The shell's standard output, where it tells its numbers, and the
    // numbers passed on to the test.
    morvane::platform::PipeEnds told = morvane::platform::open_pipe(O_CLOEXEC);
    morvane::platform::PipeEnds passed = morvane::platform::open_pipe(O_CLOEXEC);
    ASSERT_TRUE(told.read_end.valid() && passed.read_end.valid());
    static int told_fd, passed_fd;
    told_fd = told.read_end.get();
    passed_fd = passed.write_end.get();
    const pid_t door = fork();
    ASSERT_GE(door, 0);
    if (door == 0) {
      dup2(told.write_end.get(), 1);
      told.write_end.reset();
      morvane::platform::install_signal_handlers(false);
      static std::vector<std::string> entries;
      entries = morvane::platform::shell_environment("");
      static std::vector<char*> environment;
      environment = morvane::platform::environment_array(entries);
      morvane::platform::fork_shell(
          -1,
          [] {
            setpgid(0, 0);
            morvane::platform::exec_sysop_program(program, -1, environment.data());
          },
          [](pid_t keeper) {
            // Once the shell and its job run, the end signal comes, before
            // the keeper is named.
            char line[64] = {};
            std::size_t got = 0;
            while (got < sizeof line - 1 && (got == 0 || line[got - 1] != '\n')) {
              const ssize_t more = read(told_fd, line + got, sizeof line - 1 - got);
              if (more <= 0) break;
              got += static_cast<std::size_t>(more);
            }
            (void)!write(passed_fd, line, got);
            kill(getpid(), signal_number);
            morvane::platform::arm_shell_end(
                keeper, static_cast<int>(syscall(SYS_pidfd_open, keeper, 0)), -1, -1);
          });
      _exit(0);  // not reached: the signal ends the run once the shell is armed
    }
    told.write_end.reset();
    passed.write_end.reset();
    std::string numbers;
    char chunk[64];
    for (ssize_t got; (got = read(passed.read_end.get(), chunk, sizeof chunk)) > 0;)
      numbers.append(chunk, static_cast<std::size_t>(got));
    int status = 0;
    ASSERT_EQ(waitpid(door, &status, 0), door);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;
    std::istringstream in(numbers);
    pid_t shell = 0, job = 0;
    ASSERT_TRUE(in >> shell >> job) << "the shell did not tell its numbers: " << numbers;
    for (pid_t pid : {shell, job}) {
      const bool ended = ends_within(pid, 5000);
      EXPECT_TRUE(ended) << "a process of the sysop's shell outlived the run";
      if (!ended) kill(pid, SIGKILL);
    }
  }
}

// Descriptors the door holds open across exec (a socket the board handed
// over, a file it opened so) never reach the shell: it gets the terminal's
// 0, 1 and 2 and nothing else, and its environment no MORVANE_SOCKET.
TEST(ShellStart, TheShellGetsNothingOfTheDoorsButTheTerminal) {
  morvane::platform::PipeEnds out = morvane::platform::open_pipe(O_CLOEXEC);
  ASSERT_TRUE(out.read_end.valid());
  const pid_t door = fork();
  ASSERT_GE(door, 0);
  if (door == 0) {
    dup2(out.write_end.get(), 1);
    int held[2];
    if (pipe(held) != 0 || open("/dev/null", O_RDONLY) < 0) _exit(1);  // open across exec
    setenv("MORVANE_SOCKET", "3", 1);
    static std::vector<std::string> entries;
    entries = morvane::platform::shell_environment("");
    static std::vector<char*> environment;
    environment = morvane::platform::environment_array(entries);
    const pid_t keeper = morvane::platform::fork_shell(
        -1,
        [] {
          static char shell[] = "/bin/sh", option[] = "-c",
                      command[] = "ls /proc/self/fd; env | grep -c MORVANE_SOCKET";
          char* const arguments[] = {shell, option, command, nullptr};
          execve(shell, arguments, environment.data());
          _exit(127);
        },
        [](pid_t) {});
    waitpid(keeper, nullptr, 0);
    _exit(0);
  }
  out.write_end.reset();
  std::string told;
  char chunk[256];
  for (ssize_t got; (got = read(out.read_end.get(), chunk, sizeof chunk)) > 0;)
    told.append(chunk, static_cast<std::size_t>(got));
  waitpid(door, nullptr, 0);
  // ls's own look at the folder is 3.
  EXPECT_EQ(told, "0\n1\n2\n3\n0\n");
}

}  // namespace
