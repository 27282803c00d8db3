// The keeper of the sysop's shell; see the header.
//
// It runs in a child of the door, which has one thread, so it may use the
// C library as the door does. It never returns into the door's code, and
// ends with _exit(), so none of the door's exit hooks run in it.
#include "morvane/platform/process/shell_keeper_linux.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "morvane/platform/process/shell_end_linux.h"
#include "morvane/platform/process/shell_start_linux.h"

namespace morvane::platform {

namespace {

// The parent of process `pid` as /proc/<pid>/stat gives it; 0 when it has
// ended meanwhile. The line is "pid (name) state ppid ...", and the name
// may hold anything, blanks and parentheses too, so the last ')' ends it.
pid_t parent_of(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[1024];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  const char* name_end = std::strrchr(text, ')');
  if (name_end == nullptr || std::strlen(name_end) < 5) return 0;
  return static_cast<pid_t>(std::atoi(name_end + 4));  // past ") S "
}

// Every process started from the keeper and still there (zombies too).
std::vector<pid_t> descendants() {
  struct Process {
    pid_t pid;
    pid_t parent;
  };
  std::vector<Process> all;
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(proc)) {
      const int pid = std::atoi(entry->d_name);
      if (pid > 0) all.push_back({pid, parent_of(pid)});
    }
    ::closedir(proc);
  }
  std::vector<pid_t> found = {getpid()};
  for (bool grew = true; grew;) {
    grew = false;
    for (Process& process : all) {
      if (process.parent <= 0 ||
          std::find(found.begin(), found.end(), process.parent) == found.end())
        continue;
      found.push_back(process.pid);
      process.parent = 0;  // taken
      grew = true;
    }
  }
  found.erase(found.begin());
  return found;
}

void signal_descendants(int number) {
  for (pid_t pid : descendants()) kill(pid, number);
}

long elapsed_ms(const timespec& since) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

// Whether every descendant has ended within `ms`, each reaped as it ends.
// With no child left there is no descendant either: the orphans of a child
// that ends become the keeper's own children. SIGCHLD is blocked, and
// waited for between the looks.
bool all_end_within(int ms) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  for (;;) {
    pid_t reaped;
    while ((reaped = waitpid(-1, nullptr, WNOHANG)) > 0) {
    }
    if (reaped < 0 && errno == ECHILD) return true;
    const long left = ms - elapsed_ms(start);
    if (left <= 0) return false;
    const timespec wait{left / 1000, (left % 1000) * 1000000L};
    sigtimedwait(&child, nullptr, &wait);
  }
}

// SIGKILL for every descendant, again after each one reaped: a process
// killed leaves its children to the keeper, and one started just before the
// kill is found at the next look.
void kill_until_none_is_left() {
  for (;;) {
    signal_descendants(SIGKILL);
    if (waitpid(-1, nullptr, 0) < 0 && errno == ECHILD) return;
  }
}

void end_descendants() {
  signal_descendants(SIGHUP);
  signal_descendants(SIGCONT);
  if (all_end_within(kShellGraceMs)) return;
  signal_descendants(SIGTERM);
  if (all_end_within(kShellGraceMs)) return;
  kill_until_none_is_left();
}

// Closes every descriptor from `first` to `last`.
void close_from(unsigned first, unsigned last) {
  if (first > last) return;
  if (close_range(first, last, 0) == 0) return;
  const long open_most = sysconf(_SC_OPEN_MAX);
  const unsigned limit = static_cast<unsigned>(std::clamp(open_most, 1024L, 65536L));
  for (unsigned fd = first; fd <= last && fd < limit; ++fd) ::close(static_cast<int>(fd));
}

// Every descriptor of the door's but the terminal's and `kept`.
void close_all_but(int kept) {
  if (kept < 3) {
    close_from(3, UINT_MAX);
    return;
  }
  close_from(3, static_cast<unsigned>(kept) - 1);
  close_from(static_cast<unsigned>(kept) + 1, UINT_MAX);
}

// The terminal and the report pipe too, once the shell has its own.
void let_go(int report_fd) {
  if (report_fd >= 0) ::close(report_fd);
  const int null_device = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int standard = 0; standard <= 2; ++standard) {
    if (null_device >= 0)
      dup2(null_device, standard);
    else
      ::close(standard);
  }
  if (null_device > 2) ::close(null_device);
}

}  // namespace

void keep_shell(pid_t door, int report_fd, const std::function<void()>& start) {
  // The door's end signals are held already (fork_shell); SIGCHLD and
  // SIGTERM stay held here, to be taken by sigwaitinfo(). Every other
  // signal is ignored (those that cannot be, and the C library's own, are
  // left as they are); the shell gets them all back at its start.
  sigset_t waited;
  sigemptyset(&waited);
  sigaddset(&waited, SIGCHLD);
  sigaddset(&waited, SIGTERM);
  sigprocmask(SIG_BLOCK, &waited, nullptr);
  for (int number = 1; number < NSIG; ++number)
    if (number != SIGCHLD && number != SIGTERM) signal(number, SIG_IGN);

  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
    report_start_failure(report_fd);
  if (getppid() != door) _exit(0);  // the door ended before its death could be told
  close_all_but(report_fd);
  const pid_t shell = fork();
  if (shell == 0) {
    start();
    _exit(127);  // not reached: start() ends in exec or _exit()
  }
  if (shell < 0) report_start_failure(report_fd);
  let_go(report_fd);

  for (bool shell_runs = true; shell_runs;) {
    siginfo_t info{};
    const int number = sigwaitinfo(&waited, &info);
    if (number == SIGTERM) break;
    if (number != SIGCHLD) continue;
    pid_t reaped;
    while ((reaped = waitpid(-1, nullptr, WNOHANG)) > 0)
      if (reaped == shell) shell_runs = false;
  }
  end_descendants();
  _exit(0);
}

}  // namespace morvane::platform
