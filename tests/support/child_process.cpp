// Starting a program under test and waiting for it; see the header.
#include "tests/support/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace morvane::testing_support {

namespace {

// Where the child parks the descriptors it is given before it puts them in
// place, above any number a test hands down.
constexpr int kParkingFloor = 512;

// The vector ends with the null pointer exec looks for, so empty `texts` still give a valid list.
// The pointers lead into the strings themselves: `texts` must outlive the result and not be
// changed meanwhile.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// The child between fork() and exec: only async-signal-safe calls.
[[noreturn]] void become_program(const ChildSetup& setup, char* const* argv, char* const* envp,
                                 int null_device) {
  // A blocked signal mask and ignored signals survive exec, so both are put back here; otherwise
  // the program could miss a SIGTERM that the test sends.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM}) signal(number, SIG_DFL);
  // The child must lead a session without a terminal before TIOCSCTTY below can give it one.
  setsid();

  // An array of fixed size, because allocating is not allowed between fork() and exec; pairs after
  // the 64th are not handed down.
  int parked[64];
  const std::size_t count = setup.descriptors.size() < 64 ? setup.descriptors.size() : 64;
  // All sources are copied out of the way before any target is written. With {0, 5} and {5, 0}, a
  // direct dup2(5, 0) would overwrite the descriptor the second pair still needs.
  for (std::size_t i = 0; i < count; ++i)
    parked[i] = fcntl(setup.descriptors[i].second, F_DUPFD_CLOEXEC, kParkingFloor);
  const int parked_null = fcntl(null_device, F_DUPFD_CLOEXEC, kParkingFloor);
  // Everything the test has open goes at exec, but for what is put in place below.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  // The parked copies close at exec, but dup2 leaves that flag off its targets, so exactly these
  // stay open. /dev/null goes first, so that a given 0, 1 or 2 replaces it.
  for (int standard = 0; standard <= 2; ++standard) dup2(parked_null, standard);
  for (std::size_t i = 0; i < count; ++i) dup2(parked[i], setup.descriptors[i].first);
  // The number is the child's, so it means the right terminal only after the dup2 calls above.
  if (setup.controlling_terminal >= 0 && ioctl(setup.controlling_terminal, TIOCSCTTY, 0) != 0)
    _exit(126);
  if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) _exit(126);
  // The folder was entered with the test's own rights. The groups and the group id come before
  // setuid, since root's right to change them is gone after it.
  if (setup.user >= 0) {
    const std::size_t group_count = setup.groups.size() < 16 ? setup.groups.size() : 16;
    gid_t groups[16];
    for (std::size_t i = 0; i < group_count; ++i) groups[i] = setup.groups[i];
    if (setgroups(group_count, groups) != 0 || setgid(static_cast<gid_t>(setup.group)) != 0 ||
        setuid(static_cast<uid_t>(setup.user)) != 0)
      _exit(126);
  }
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

std::string describe(const ExitStatus& status) {
  return status.exited ? "exit code " + std::to_string(status.code)
                       : "signal " + std::to_string(status.signal);
}

// Everything that allocates is done before fork(), as the child may only make async-signal-safe
// calls. On an early return pid_ stays -1 and started() is false.
ChildProcess::ChildProcess(const ChildSetup& setup) {
  std::vector<std::string> arguments = setup.arguments;
  std::vector<std::string> environment = setup.environment;
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);
  if (arguments.empty()) return;
  int null_device = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_device < 0) return;
  pid_ = fork();
  if (pid_ == 0) become_program(setup, argv.data(), envp.data(), null_device);
  close(null_device);
  // The system call itself: the C library's wrapper is not there everywhere.
  if (pid_ > 0) pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

// When only the pidfd failed, started() is false but a child exists; pid_ is what counts here, so
// that child is killed and reaped too.
ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    reap();
  }
  if (pidfd_ >= 0) close(pidfd_);
}

void ChildProcess::collect(int fd, std::function<void(std::string_view)> sink) {
  // take_available() reads until nothing is left, and on a blocking descriptor that last read
  // would hang past the time-out.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  // Calling this again for the same `fd` replaces the sink and keeps the bytes collected so far;
  // the new sink gets only what comes later.
  Source& source = sources_[fd];
  source.sink = std::move(sink);
}

const std::string& ChildProcess::collected(int fd) const {
  static const std::string kNothing;
  auto found = sources_.find(fd);
  return found == sources_.end() ? kNothing : found->second.bytes;
}

// Reads until the descriptor is empty or at its end: 5000 waiting bytes may come as 4096 and 904,
// then EAGAIN ends the loop. Bytes are stored before the sink sees them, so a condition on
// collected() and the sink agree.
void ChildProcess::take_available(int fd, Source& source) {
  char buffer[4096];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
      source.bytes.append(buffer, static_cast<std::size_t>(count));
      if (source.sink) source.sink(std::string_view(buffer, static_cast<std::size_t>(count)));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    source.finished = true;  // end of input, or EIO from a pseudo-terminal left by all
    return;
  }
}

void ChildProcess::read_once(int timeout_ms) {
  std::vector<pollfd> watched;
  std::vector<int> fds;
  for (auto& [fd, source] : sources_) {
    if (source.finished) continue;
    watched.push_back(pollfd{fd, POLLIN, 0});
    fds.push_back(fd);
  }
  // The child's pidfd comes after the sources: with two unfinished ones its slot is 2. When it is
  // not added, the slot equals watched.size() and the test at the end skips it.
  const std::size_t child_slot = watched.size();
  if (!status_ && pidfd_ >= 0) watched.push_back(pollfd{pidfd_, POLLIN, 0});
  if (poll(watched.data(), watched.size(), timeout_ms) < 0) return;  // EINTR: look again
  for (std::size_t i = 0; i < fds.size(); ++i) {
    Source& source = sources_[fds[i]];
    if (watched[i].revents & POLLIN) take_available(fds[i], source);
    // With POLLIN set as well, bytes may remain, and take_available() finds the end itself.
    // Without it nothing is left to read, and a source not marked here would wake every later
    // poll() at once.
    if ((watched[i].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(watched[i].revents & POLLIN))
      source.finished = true;
  }
  // A pidfd turns readable when the process ends, so the waitpid() in reap() does not block here.
  if (child_slot < watched.size() && (watched[child_slot].revents & POLLIN)) reap();
}

void ChildProcess::reap() {
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  ExitStatus result;
  if (done == pid_ && WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (done == pid_ && WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  // Set whatever waitpid() gave: from here on the number may belong to another process, and
  // status_ keeps the destructor and send_signal() from using it.
  status_ = result;
}

// `done` is asked before the first poll(), so a condition that already holds returns at once, even
// with a time-out of 0. It runs again after each look and once more at the end, so it must bear
// repeated calls.
bool ChildProcess::read_until(const std::function<bool()>& done, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done() && started()) {
    bool open_source = false;
    for (const auto& entry : sources_) open_source = open_source || !entry.second.finished;
    // An ended child alone is not enough: its last output may still wait in a pipe, or a process
    // it started may hold the other end open.
    if (status_ && !open_source) break;  // nothing more can come
    // Each round gets only the time left, so a steady trickle of bytes cannot stretch the wait.
    // Parts of a millisecond are cut off, and less than 1 ms counts as none.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    read_once(static_cast<int>(left));
  }
  return done();
}

bool ChildProcess::read_until_collected(int fd, std::string_view text, int timeout_ms) {
  return read_until([&] { return collected(fd).find(text) != std::string::npos; }, timeout_ms);
}

// The result of read_until() is not used: when the child has ended but a descriptor stays open,
// the status still comes back, after the full time-out.
std::optional<ExitStatus> ChildProcess::wait(int timeout_ms) {
  read_until(
      [&] {
        if (!status_) return false;
        for (const auto& entry : sources_)
          if (!entry.second.finished) return false;
        return true;
      },
      timeout_ms);
  return status_;
}

// Chooses by the same conditions as read_once(); a finished source left in would wake the test's
// own poll() again and again.
std::vector<int> ChildProcess::watched_descriptors() const {
  std::vector<int> fds;
  for (const auto& [fd, source] : sources_)
    if (!source.finished) fds.push_back(fd);
  if (!status_ && pidfd_ >= 0) fds.push_back(pidfd_);
  return fds;
}

// Until status_ is set the child has not been reaped, so its number cannot have passed to another
// process.
bool ChildProcess::send_signal(int number) {
  return pid_ > 0 && !status_ && kill(pid_, number) == 0;
}

}  // namespace morvane::testing_support
