// Running a door program as a board runs it, for the end-to-end tests: the
// descriptors a test hands down and keeps, the door's environment and
// command line, the board's caller, and the checks every run ends with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/fake_machine.h"
#include "tests/support/test_board.h"
#include "tests/support/vterm_screen.h"

namespace testing_support {

// A descriptor of the test, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1);

 private:
  int fd_;
};

struct Pipe {
  Pipe();
  Descriptor read_end;
  Descriptor write_end;
};

struct SocketPair {
  SocketPair();
  Descriptor caller;  // the caller's telnet client
  Descriptor door;    // handed down to the door
};

void send_all(int fd, std::string_view bytes);

// This test's environment without any setting of the door or a terminal
// type, plus `settings`.
std::vector<std::string> door_environment(const std::vector<std::string>& settings);

// `program` started in `dir` with `words` as its command line.
ChildSetup door_setup(const std::string& program, const TempDir& dir,
                      const std::vector<std::string>& settings,
                      std::vector<std::pair<int, int>> descriptors,
                      const std::vector<std::string>& words);

// A caller on COM1 at 2400 bps, with a chat-minutes field of two blanks so
// that a write-back shows: it puts this run's chat minutes (0) there.
void remote_caller(TestBoard& board);

// PCBOARD.SYS as the write-back leaves it: the file as it was, but the
// chat-minutes field holding this run's chat minutes, none.
std::string written_back(DropFile drop);

// The first row showing `text`, or -1.
int row_of(const VtermScreen& screen, const std::string& text);

void expect_exit(const std::optional<ExitStatus>& status, int code);

}  // namespace testing_support
