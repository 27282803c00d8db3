// Starting the sysop's program and the notice before it; see the header.
#include "morvane/platform/process/shell_start_linux.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "morvane/platform/cp437.h"
#include "morvane/platform/process/shell_keeper_linux.h"
#include "morvane/platform/process/signal_removals_linux.h"

namespace morvane::platform {

std::vector<std::string> shell_environment(const std::string& term) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view setting(*entry);
    // The "=" is part of the match, so a setting whose name merely starts the same, such as
    // MORVANE_SOCKET_X=1, is kept.
    if (setting.rfind("MORVANE_SOCKET=", 0) == 0) continue;
    if (!term.empty() && setting.rfind("TERM=", 0) == 0) continue;
    entries.emplace_back(setting);
  }
  if (!term.empty()) entries.push_back("TERM=" + term);
  return entries;
}

// The pointers lead into the strings themselves, so `entries` must stay alive and unchanged until
// the exec.
std::vector<char*> environment_array(std::vector<std::string>& entries) {
  std::vector<char*> array;
  array.reserve(entries.size() + 1);
  for (std::string& entry : entries) array.push_back(entry.data());
  array.push_back(nullptr);
  return array;
}

void exec_sysop_program(const std::string& program, int report_fd, char* const* environment) {
  // SIGKILL, SIGSTOP and the C library's own refuse: they are at their
  // default already.
  for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);  // fails only for an unknown first argument
  char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  execvpe(program.c_str(), arguments, environment);
  report_start_failure(report_fd);
}

void report_start_failure(int report_fd) {
  // Copied first, since write() may itself set errno.
  const int error_number = errno;
  (void)!write(report_fd, &error_number, sizeof error_number);
  // exit() would run the atexit hooks copied from the door, and restore_at_exit() would remove the
  // door's armed files.
  _exit(127);
}

pid_t fork_shell(int report_fd, const std::function<void()>& start,
                 const std::function<void(pid_t)>& arm) {
  const EndSignalsHeld held;
  // Taken before the fork, because in the child getpid() gives the child's own number.
  const pid_t door = getpid();
  const pid_t child = fork();
  if (child == 0) keep_shell(door, report_fd, start);
  // Saved because `arm` runs next and may change errno.
  const int fork_error = errno;
  arm(child);
  if (child < 0) errno = fork_error;
  return child;
}

std::string shell_notice(const VirtualScreen& screen, bool raw_terminal) {
  std::string text = cp437_to_utf8(screen.text());
  // With no text, or only line feeds, the search gives npos; npos + 1 wraps to 0 and everything is
  // erased.
  text.erase(text.find_last_not_of('\n') + 1);
  if (raw_terminal)
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
      text.replace(at, 1, "\r\n");
  return "\r\n" + text + "\r\n(exit, or Ctrl-D, leaves the shell)\r\n";
}

// Waits until the error arrives or every write end is closed, so the door must close its own copy
// first.
int reported_start_error(int report_fd) {
  int reported = 0;
  ssize_t got;
  do got = read(report_fd, &reported, sizeof reported);
  while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof reported) ? reported : 0;
}

}  // namespace morvane::platform
