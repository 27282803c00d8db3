// Running a door program as a board runs it, in end-to-end tests: the
// descriptors handed to it, its environment and command line, the board's
// caller, and what the caller's screen shows after a whole run.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/testing/fake_machine.h"
#include "tests/support/child_process.h"
#include "tests/support/test_board.h"
#include "tests/support/vterm_screen.h"

namespace morvane::testing_support {

// A whole run takes about three seconds, more under the sanitizers.
inline constexpr int kRunTimeoutMs = 30000;

inline const std::string kNotice = "This Door Is Currently Being Used, PLEASE Try Later . . .";
// The end of the closing line's text before the caller's first name, as it
// goes on the line: the name comes in cyan.
inline const std::string kBeforeTheName = "please wait, \x1b[0;1;36;40m";

// A pipe of the test, both ends close-on-exec.
struct Pipe : platform::PipeEnds {
  Pipe() : platform::PipeEnds(platform::open_pipe(O_CLOEXEC)) {}
};

struct SocketPair {
  SocketPair() {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
      caller.reset(ends[0]);
      door.reset(ends[1]);
    }
  }
  platform::UniqueDescriptor caller;  // the caller's telnet client
  platform::UniqueDescriptor door;    // handed down to the door
};

// A connected pair of TCP sockets on the loopback, {caller, door}, both
// close-on-exec (a reset needs TCP); {-1, -1} when the system refuses.
std::pair<int, int> tcp_pair();

void send_all(int fd, std::string_view bytes);

// This test's environment without any setting of the door or a terminal
// type, plus `settings`.
std::vector<std::string> door_environment(const std::vector<std::string>& settings);
// The setting PATH=<programs>:<this test's PATH>, so that a command finds
// the built programs (under memcheck, their wrappers) in `programs` first.
std::string programs_first_path(const std::string& programs);

// `program` started in `dir` with `words` as its command line.
ChildSetup door_setup(const std::string& program, const morvane::testing::TempDir& dir,
                      const std::vector<std::string>& settings,
                      std::vector<std::pair<int, int>> descriptors,
                      const std::vector<std::string>& words);

// The descriptor on which the peak_memory helper reports to the test.
inline constexpr int kPeakMemoryReport = 9;

// `setup` changed to run its program under the peak_memory helper at
// `helper`, which writes the program's peak memory in KB to `report` (the
// test's write end of a pipe, handed down as kPeakMemoryReport).
void measure_peak_memory(ChildSetup& setup, const std::string& helper, int report);
// The figure in what the helper wrote; -1 when it wrote none.
long peak_memory_kb(const std::string& report);

// A caller on COM1 at 2400 bps, with a chat-minutes field of two blanks so
// that a write-back shows: it puts this run's chat minutes (0) there.
void remote_caller(TestBoard& board);

// PCBOARD.SYS as the write-back leaves it: the file as it was, but the
// chat-minutes field holding this run's chat minutes, none.
std::string written_back(tools::DropFile drop);

// The data bytes of a telnet stream and, apart, its commands (IAC and what
// follows), as the caller's telnet client parts them.
std::pair<std::string, std::string> telnet_data_and_commands(const std::string& wire);

// The first row that holds `text`, or -1.
int row_of(const VtermScreen& screen, const std::string& text);
// Screen cells a UTF-8 text takes (one per character).
int cells(const std::string& utf8);

// The caller's screen after a whole run: the blank line and the empty line,
// the banner in red, the notice in cyan with its blinking yellow part, the
// farewell from column 25, the closing line with the dots in red, green and
// yellow and " Click !" in magenta, and the return line naming the board.
// `first_name` is the caller's first name as the screen shows it.
void expect_notice_and_farewell(const VtermScreen& caller, const std::string& first_name,
                                const std::string& board_name = "Morvane Test Board");

void expect_exit(const std::optional<ExitStatus>& status, int code);

// The length of the MORVANE.ERR entry at the start of `text`, without its
// line end: `up_to_the_date` (the door's name to the step label), then " ON
// MM-DD-YYYY AT HH:MM"; 0 when there is none.
std::size_t log_entry_at(std::string_view text, std::string_view up_to_the_date);

// The first block after `heading` in the README of `source_dir` fenced as
// "```<kind>" ("sh" for commands, "text" for a sample of output); empty when
// there is none.
std::string readme_block(const std::string& source_dir, const std::string& heading,
                         const std::string& kind = "sh");

}  // namespace morvane::testing_support
