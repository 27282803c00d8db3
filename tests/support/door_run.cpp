// Running the real busy door in end-to-end tests; see the header.
#include "tests/support/door_run.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "door/kravmsgs.h"
#include "morvane/testing/fake_machine.h"

// Builds what a door run needs and judges what it leaves behind. door_setup() joins program,
// words, folder and descriptors with an environment filtered by door_environment(), and the result
// goes to ChildProcess; measure_peak_memory() may wrap it before the start. After the run, the
// checks read the caller's rendered screen, the exit status, the log text or the raw telnet bytes.
// The functions share no changing state, and the checks that use ASSERT return early from their
// own function only.
extern char** environ;

namespace morvane::testing_support {

namespace {

// Telnet's escape byte, kept as a plain char so that it compares equal to the bytes of a
// std::string where char is signed.
constexpr char kIac = '\xFF';
const std::string kClosing = "Closing KravMsgs DOOR please wait, ";

}  // namespace

// write() may take only part of the bytes, so the rest is offered again. On an error the function
// returns with the remainder unsent and reports nothing.
void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::pair<int, int> tcp_pair() {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port stays 0, so the system picks a free one at bind(); getsockname() then writes it into
  // `address`, which connect() needs.
  socklen_t length = sizeof address;
  int caller = -1;
  int door = -1;
  if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      ::listen(listener, 1) == 0 &&
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The listener's queue completes the connection before accept4() is called, so one thread can
    // do both ends without waiting for itself.
    if (caller >= 0 && ::connect(caller, reinterpret_cast<sockaddr*>(&address), length) == 0)
      door = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  }
  if (listener >= 0) ::close(listener);
  // A caller without its door is closed, so the result is either two open descriptors or {-1, -1}.
  if (door < 0 && caller >= 0) {
    ::close(caller);
    caller = -1;
  }
  return {caller, door};
}

std::vector<std::string> door_environment(const std::vector<std::string>& settings) {
  // A setting given here replaces the test's own of that name.
  auto given = [&](const std::string& text) {
    // The name keeps its '=', so a setting TERM=... does not also replace TERMINFO=...
    const std::string name = text.substr(0, text.find('=') + 1);
    for (const std::string& setting : settings)
      if (setting.rfind(name, 0) == 0) return true;
    return false;
  };
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    // MORVANE_ and TERM entries go even when no setting replaces them, so the run does not depend
    // on the shell the tests were started from.
    if (text.rfind("MORVANE_", 0) == 0 || text.rfind("TERM=", 0) == 0 || given(text)) continue;
    entries.push_back(text);
  }
  entries.insert(entries.end(), settings.begin(), settings.end());
  return entries;
}

std::string programs_first_path(const std::string& programs) {
  const char* path = std::getenv("PATH");
  return "PATH=" + programs + ":" + (path ? path : "/usr/bin:/bin");
}

void measure_peak_memory(ChildSetup& setup, const std::string& helper, int report) {
  // The helper takes the program's place as arguments[0]: {door, word} becomes {helper, "9", door,
  // word}. The program must therefore already be in `setup`.
  setup.arguments.insert(setup.arguments.begin(), {helper, std::to_string(kPeakMemoryReport)});
  setup.descriptors.push_back({kPeakMemoryReport, report});
}

long peak_memory_kb(const std::string& report) {
  // The line end shows that the report was written to its end; "5120\n" gives 5120, while a
  // cut-off "51" gives -1.
  if (report.empty() || report.back() != '\n') return -1;
  return std::strtol(report.c_str(), nullptr, 10);
}

ChildSetup door_setup(const std::string& program, const morvane::testing::TempDir& dir,
                      const std::vector<std::string>& settings,
                      std::vector<std::pair<int, int>> descriptors,
                      const std::vector<std::string>& words) {
  ChildSetup setup;
  setup.arguments.push_back(program);
  setup.arguments.insert(setup.arguments.end(), words.begin(), words.end());
  setup.environment = door_environment(settings);
  setup.directory = dir.path().string();
  setup.descriptors = std::move(descriptors);
  return setup;
}

void remote_caller(TestBoard& board) {
  board.remote_caller();
  board.drop.chat_minutes = std::nullopt;
}

std::string written_back(tools::DropFile drop) {
  // `drop` is a copy, so the board's own record keeps its field as it was.
  drop.chat_minutes = 0;
  return drop.encode();
}

// FF FF in the stream is one data byte FF, FF FB 01 is a command of three bytes, and FF F9 one of
// two. Each byte of `wire` lands in one of the two results, but for the doubled FF, which loses
// its escape.
std::pair<std::string, std::string> telnet_data_and_commands(const std::string& wire) {
  std::string data;
  std::string commands;
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (wire[i] != kIac) {
      data += wire[i];
    } else if (i + 1 < wire.size() && wire[i + 1] == kIac) {
      data += kIac;
      ++i;
    } else {
      // FB to FE (WILL, WONT, DO, DONT) are followed by an option byte. The cast matters where
      // char is signed: there FB would be -5 and fail the comparison.
      const bool negotiation =
          i + 1 < wire.size() && static_cast<unsigned char>(wire[i + 1]) >= 0xFB;
      const std::size_t length = negotiation ? 3 : 2;
      commands += wire.substr(i, length);
      // The loop's own ++i makes up the last step. A command cut off at the end is kept as far as
      // it goes, since substr() stops there.
      i += length - 1;
    }
  }
  return {data, commands};
}

int row_of(const VtermScreen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row)
    if (screen.row_text(row).find(text) != std::string::npos) return row;
  return -1;
}

int cells(const std::string& utf8) {
  int count = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: C3 A9 is one cell.
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void expect_notice_and_farewell(const VtermScreen& caller, const std::string& first_name,
                                const std::string& board_name) {
  SCOPED_TRACE("caller's screen:\n" + caller.text());
  const int banner = row_of(caller, door::kBanner);
  // Every other row is counted from the banner. Two rows are checked above it, so it must be at
  // row 3 or lower, and with -1 for a missing banner nothing further could be read.
  ASSERT_GT(banner, 2);
  EXPECT_EQ(caller.row_text(banner), door::kBanner);
  EXPECT_EQ(caller.row_text(banner - 2), "");  // the line of one blank
  EXPECT_EQ(caller.row_text(banner - 1), "");
  EXPECT_EQ(caller.fg(banner, 1), 1);
  EXPECT_TRUE(caller.bold(banner, 1));

  const int notice = banner + 2;
  EXPECT_EQ(caller.row_text(notice - 1), "");
  EXPECT_EQ(caller.row_text(notice), kNotice);
  EXPECT_EQ(caller.fg(notice, 1), 6);
  // "This Door Is Currently Being Used, " fills columns 1 to 35, so the blinking part runs from 36
  // to 57, its last dot.
  EXPECT_FALSE(caller.blink(notice, 35));
  EXPECT_EQ(caller.fg(notice, 36), 3);  // "PLEASE Try Later . . ." blinks
  EXPECT_TRUE(caller.blink(notice, 36));
  EXPECT_TRUE(caller.blink(notice, 57));

  const int farewell = notice + 4;  // two empty lines, then the one of DOOR.CLOSE
  EXPECT_EQ(caller.row_text(farewell), std::string(24, ' ') + "Thank you for using KravMsgs !");
  EXPECT_EQ(caller.fg(farewell, 25), 2);
  // 24 blanks and the 20 characters of "Thank you for using " put the name at column 45.
  EXPECT_EQ(caller.fg(farewell, 45), 7);  // the door's name
  EXPECT_EQ(caller.row_text(farewell + 1), "");

  // The dots come by the clock, one each 0.7 s for 2.5 s: three, unless the
  // machine kept the door from its clock for a while (under valgrind, say),
  // which leaves fewer. Each dot has its own colour.
  const int closing = farewell + 2;
  const std::string row = caller.row_text(closing);
  const std::string before_the_dots = kClosing + first_name;
  std::size_t dot_bytes = 0;  // " ." for each dot
  while (row.compare(before_the_dots.size() + dot_bytes, 2, " .") == 0) dot_bytes += 2;
  const int dots = static_cast<int>(dot_bytes / 2);
  EXPECT_TRUE(dots >= 1 && dots <= 3) << row;
  // The expected row is built from the dots found: two dots are 4 bytes, giving " . ." and then "
  // Click !".
  EXPECT_EQ(row, before_the_dots + std::string(" . . . ").substr(0, dot_bytes) + " Click !");
  // Counted in cells, not bytes, as colours are looked up by column. For "John" the name ends at
  // 39, the dots stand at 41, 43 and 45, and after three of them the C of "Click" is at 47.
  const int name_end = cells(before_the_dots);
  EXPECT_EQ(caller.fg(closing, name_end), 6);
  for (int dot = 1; dot <= dots; ++dot) {
    EXPECT_EQ(caller.cell_text(closing, name_end + 2 * dot), ".");
    EXPECT_EQ(caller.fg(closing, name_end + 2 * dot), dot) << "dot " << dot;
  }
  EXPECT_EQ(caller.fg(closing, name_end + 2 * dots + 2), 5);  // " Click !"
  EXPECT_EQ(caller.row_text(closing + 1),
            "Returning to " + board_name + ".  Please wait while PCBoard reloads . . .");
  // "Returning to " takes 13 cells and ".  Please wait while " 21, so "PCBoard" starts at 35 plus
  // the board name's cells: 53 for the default name of 18.
  EXPECT_EQ(caller.fg(closing + 1, 35 + cells(board_name)), 1);  // "PCBoard"
}

// Only the shape is checked: 99-99-9999 would pass as a date. The shape has 23 characters, so a
// matching prefix of 20 gives 43.
std::size_t log_entry_at(std::string_view text, std::string_view up_to_the_date) {
  const std::string_view shape = " ON 00-00-0000 AT 00:00";  // 0: any digit
  if (text.substr(0, up_to_the_date.size()) != up_to_the_date) return 0;
  const std::string_view rest = text.substr(up_to_the_date.size());
  // Too short a rest is turned away first, so that rest[i] stays in range below.
  if (rest.size() < shape.size()) return 0;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = rest[i] >= '0' && rest[i] <= '9';
    if (shape[i] == '0' ? !digit : rest[i] != shape[i]) return 0;
  }
  return up_to_the_date.size() + shape.size();
}

void expect_exit(const std::optional<ExitStatus>& status, int code) {
  // ASSERT leaves the function here, so the empty status is not read below.
  ASSERT_TRUE(status.has_value()) << "the door was still running after the time-out";
  EXPECT_TRUE(status->exited && status->code == code)
      << "ended by " << describe(*status) << ", expected exit code " << code;
}

std::string readme_block(const std::string& source_dir, const std::string& heading,
                         const std::string& kind) {
  std::ifstream in(source_dir + "/README.md");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const std::size_t at = text.find(heading);
  if (at == std::string::npos) return "";
  // The line break belongs to the fence, so "```sh" does not match a block marked "```shell".
  const std::string fence = "```" + kind + "\n";
  const std::size_t start = text.find(fence, at);
  if (start == std::string::npos) return "";
  // The search starts behind the opening fence, which would otherwise be found as its own end. The
  // text returned keeps its last line break.
  const std::size_t end = text.find("```", start + fence.size());
  if (end == std::string::npos) return "";
  return text.substr(start + fence.size(), end - start - fence.size());
}

}  // namespace morvane::testing_support
