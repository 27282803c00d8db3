// A program under test in a process of its own, as a board starts a door.
//
// ChildProcess starts the program with its arguments, its whole environment,
// a working folder and the descriptors it is to inherit, in a session of its
// own (so no signal of the test's terminal reaches it), optionally with a
// terminal of its descriptors as its controlling terminal, and optionally as
// another user. Every other
// descriptor of the test is closed in the child; 0, 1 and 2 not given are
// /dev/null. A child that cannot be set up (folder, controlling terminal)
// exits with code 126, one whose program cannot be run with 127.
//
// The test keeps the other ends (of pipes, sockets, pseudo-terminals) and
// names those the child writes to with collect(); every wait reads them as
// bytes come, so the child never blocks on a full buffer. Waits sleep in one
// poll() on those descriptors and on a pidfd of the child, and give up after
// their time-out. A descriptor is finished at end of input, at EIO (the
// controller of a pseudo-terminal whose terminal side is closed everywhere)
// or at a hang-up with nothing left to read. So that the end of the child
// is the end of its output, the test closes its own copies of the child's
// ends: a pipe's write end and the child's socket right after the start, the
// terminal side of a pseudo-terminal that the child opens by name once the
// child has shown that it has it open (until then the controller side would
// report a hang-up).
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::testing_support {

struct ChildSetup {
  std::vector<std::string> arguments;    // arguments[0] is the program's path
  std::vector<std::string> environment;  // NAME=value, the whole environment
  std::string directory;                 // working folder; empty: the test's
  // {descriptor number in the child, descriptor of the test}.
  std::vector<std::pair<int, int>> descriptors;
  // The child descriptor whose terminal becomes the controlling terminal, so
  // that its keyboard's Ctrl-C reaches the child; -1 for none.
  int controlling_terminal = -1;
  // Another user to run as (the test runs as root): user and group ids and
  // the supplementary groups; -1 keeps the test's own.
  int user = -1;
  int group = -1;
  std::vector<unsigned> groups;
};

struct ExitStatus {
  bool exited = false;  // ended by exit(); otherwise killed by `signal`
  int code = 0;
  int signal = 0;
};

// Text for test messages: "exit code 16" or "signal 15".
std::string describe(const ExitStatus& status);

class ChildProcess {
 public:
  explicit ChildProcess(const ChildSetup& setup);
  // A child still running is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when the process could not be started (fork or pidfd failed).
  bool started() const { return pid_ > 0 && pidfd_ >= 0; }
  pid_t pid() const { return pid_; }

  // Reads `fd` (the test's end) during every wait; its bytes are kept and,
  // when `sink` is given, handed to it as they come. The descriptor is made
  // non-blocking; it stays the test's to close.
  void collect(int fd, std::function<void(std::string_view)> sink = {});
  const std::string& collected(int fd) const;

  // Reads until `done()` holds, `timeout_ms` pass, or the child has ended and
  // every collected descriptor is finished; the result is done() at the end.
  bool read_until(const std::function<bool()>& done, int timeout_ms);
  bool read_until_collected(int fd, std::string_view text, int timeout_ms);

  // Waits for the child's end and for the end of every collected
  // descriptor, reading meanwhile; the status is there once the child has
  // ended, nothing when it was still running after `timeout_ms`.
  std::optional<ExitStatus> wait(int timeout_ms);

  bool send_signal(int number);

  // For a test that serves many children at once in one poll() of its own:
  // the descriptors a wait would watch now (the collected ones not finished,
  // and the child's end), and one look at them that does not wait.
  std::vector<int> watched_descriptors() const;
  void read_available() { read_once(0); }
  // How the child ended, once a wait has seen it end.
  const std::optional<ExitStatus>& status() const { return status_; }

 private:
  struct Source {
    std::string bytes;
    std::function<void(std::string_view)> sink;
    bool finished = false;
  };
  // One poll() of at most `timeout_ms`; reads what is there, notes the end.
  void read_once(int timeout_ms);
  void take_available(int fd, Source& source);
  void reap();

  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<ExitStatus> status_;
  std::map<int, Source> sources_;
};

}  // namespace morvane::testing_support
