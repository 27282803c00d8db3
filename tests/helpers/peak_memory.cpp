// peak_memory: runs a program and tells its peak memory, for the tests'
// bound on what a hostile file can make a program take.
//
//   peak_memory FD PROGRAM [ARGUMENT]...
//
// Runs PROGRAM with the arguments, this environment and these descriptors,
// waits for it and writes its peak resident memory in KB ("1234\n") to
// descriptor FD, then ends as it ended (its exit code, or killed by its
// signal). A test cannot take that figure from a child it forks itself: the
// kernel counts the memory of the test process the child was a copy of
// before its exec. This program is small, so the copy its own child starts
// as is, too.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: peak_memory FD PROGRAM [ARGUMENT]...\n", stderr);
    return 2;
  }
  const int report = std::atoi(argv[1]);
  const pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    close(report);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const std::string figure = std::to_string(usage.ru_maxrss) + "\n";
  (void)!write(report, figure.data(), figure.size());
  close(report);
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
