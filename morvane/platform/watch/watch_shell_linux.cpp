// The relay between a watcher's connection and its shell's pseudo-terminal.
#include "morvane/platform/watch/watch_shell_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/process/shell_end_linux.h"
#include "morvane/platform/process/shell_start_linux.h"
#include "morvane/platform/watch/watch_socket_linux.h"

namespace morvane::platform {

using watch::Message;

namespace {

// Output of the shell read at a time, and the most queued for the watcher
// before the relay stops reading it (the shell then waits to write).
constexpr std::size_t kChunk = 4096;
constexpr std::size_t kMostQueued = std::size_t{64} * 1024;

// Best effort: a pseudo-terminal that cannot be sized keeps the size it had,
// and the shell draws for that; there is nothing better to offer it.
void set_size(int master, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  (void)ioctl(master, TIOCSWINSZ, &size);
}

bool set_non_blocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The child: a session of its own on the pseudo-terminal, then the program.
[[noreturn]] void start_on(const char* terminal_name, char* const* environment,
                           const std::string& program, int report_fd) {
  (void)setsid();  // a child is never a group leader, so this cannot fail
  const int terminal = ::open(terminal_name, O_RDWR);  // the session's controlling terminal
  bool ready = terminal >= 0 && ioctl(terminal, TIOCSCTTY, 0) == 0;
  for (int standard = 0; ready && standard <= 2; ++standard)
    ready = dup2(terminal, standard) == standard;
  if (!ready) report_start_failure(report_fd);
  if (terminal > 2) close(terminal);  // only a copy: the shell has it as 0, 1 and 2
  exec_sysop_program(program, report_fd, environment);
}

// What the shell wrote, as kScreen frames; false once it writes no more.
bool take_output(int master, std::string& outgoing) {
  char buffer[kChunk];
  const ssize_t got = read(master, buffer, sizeof buffer);
  if (got > 0) {
    outgoing +=
        watch::frame(Message::kScreen, std::string_view(buffer, static_cast<std::size_t>(got)));
    return true;
  }
  return got < 0 && (errno == EINTR || errno == EAGAIN);  // EIO: every terminal side closed
}

// The keeper ends what the shell left running once the shell has ended;
// told to, it ends the shell too. A keeper that does not end within its
// grace is killed (without a process descriptor it is trusted to end). A
// child not yet waited for can always be signalled, so kill() cannot fail.
void end_keeper(pid_t keeper, int pidfd, bool shell_runs) {
  if (shell_runs) kill(keeper, SIGTERM);
  pollfd ended{pidfd, POLLIN, 0};
  if (pidfd >= 0 && poll(&ended, 1, kKeeperGraceMs) == 0) kill(keeper, SIGKILL);
  int status = 0;
  while (waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

int relay_shell(WatcherTerminal& watcher, const std::string& program, bool& gone) {
  UniqueDescriptor master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  char name[128] = {};
  // Non-blocking from the start: the relay never waits in a read or a write.
  if (!master.valid() || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0 ||
      ptsname_r(master.get(), name, sizeof name) != 0 || !set_non_blocking(master.get()))
    return errno;
  set_size(master.get(), watcher.rows, watcher.columns);
  std::vector<std::string> entries = shell_environment(watcher.term);
  const std::vector<char*> environment = environment_array(entries);

  PipeEnds report = open_pipe(O_CLOEXEC);
  if (!report.read_end.valid()) return errno;
  // None on a kernel without pidfd_open: the shell's end is then looked for.
  UniqueDescriptor pidfd;
  const pid_t child = fork_shell(
      report.write_end.get(),
      [&] { start_on(name, environment.data(), program, report.write_end.get()); },
      [&](pid_t keeper) {
        if (keeper < 0) return;
        pidfd.reset(static_cast<int>(syscall(SYS_pidfd_open, keeper, 0)));
        arm_shell_end(keeper, pidfd.get(), -1, -1);  // an end signal ends it with the run
      });
  const int fork_error = errno;
  report.write_end.reset();
  const int start_error = child < 0 ? fork_error : reported_start_error(report.read_end.get());
  report.read_end.reset();
  if (child < 0 || start_error != 0) {
    if (child > 0) end_keeper(child, pidfd.get(), false);
    disarm_shell_end();
    return start_error;
  }

  std::string input;  // keys for the shell not yet taken by its terminal
  bool shell_writes = true;
  bool ended = false;
  while (!ended && !gone) {
    send_queued(watcher.socket, watcher.outgoing, gone);
    if (gone) break;
    pollfd polled[3];
    int count = 0;
    short terminal_events = 0;
    if (shell_writes && watcher.outgoing.size() < kMostQueued) terminal_events |= POLLIN;
    if (!input.empty()) terminal_events |= POLLOUT;
    // A terminal whose every other side has closed reports a hang-up to each
    // poll(): it is left out then, and the relay sleeps until the shell ends.
    polled[count++] = pollfd{shell_writes ? master.get() : -1, terminal_events, 0};
    short socket_events = POLLIN;
    if (!watcher.outgoing.empty()) socket_events |= POLLOUT;
    polled[count++] = pollfd{watcher.socket, socket_events, 0};
    if (pidfd.valid()) polled[count++] = pollfd{pidfd.get(), POLLIN, 0};
    // Without a process descriptor, the shell's end is looked for every second.
    if (poll(polled, static_cast<nfds_t>(count), pidfd.valid() ? -1 : 1000) < 0 && errno != EINTR)
      break;

    if (polled[0].revents & POLLIN) shell_writes = take_output(master.get(), watcher.outgoing);
    if (polled[0].revents & POLLHUP && !(polled[0].revents & POLLIN)) shell_writes = false;
    if (!shell_writes) input.clear();  // nobody reads the keys any more
    if ((polled[0].revents & POLLOUT) && !input.empty()) {
      const ssize_t taken = write(master.get(), input.data(), input.size());
      if (taken > 0) input.erase(0, static_cast<std::size_t>(taken));
    }
    if (polled[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[kChunk];
      const ssize_t got = recv(watcher.socket, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        gone = true;
        break;
      }
      if (got > 0) watcher.reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      watch::Frame frame;
      while (watcher.reader.next(frame)) {
        if (frame.type == Message::kKeys && input.size() < kMostQueued) {
          input += frame.payload;
        } else if (frame.type == Message::kSize &&
                   watch::read_size(frame.payload, watcher.rows, watcher.columns)) {
          set_size(master.get(), watcher.rows, watcher.columns);
        }
      }
    }
    if (pidfd.valid()) {
      ended = (polled[2].revents & POLLIN) != 0;
    } else {
      siginfo_t info{};
      ended = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
              info.si_pid == child;
    }
  }
  if (ended) {
    // What the shell wrote last, before its terminal closed.
    while (watcher.outgoing.size() < kMostQueued && take_output(master.get(), watcher.outgoing)) {
      pollfd more{master.get(), POLLIN, 0};
      if (poll(&more, 1, 0) <= 0) break;
    }
  }
  master.reset();  // a shell still running gets SIGHUP, as from a terminal that hung up
  end_keeper(child, pidfd.get(), !ended);
  disarm_shell_end();  // before the process descriptor closes, on the way out
  return 0;
}

}  // namespace morvane::platform
