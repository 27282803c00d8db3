// Lines that drop and signals that come at any moment of a busy-door run.
// The caller hangs up after every prefix of the door's stream (after byte 1,
// 2, 3, ...), by closing the line and by resetting it; the board's SIGHUP,
// SIGTERM and SIGINT come after prefixes taken all along the stream. Every
// run is judged by what the sysop, the caller and the board see afterwards:
// how the run ended, the sysop's screen and terminal, the caller's terminal,
// PCBOARD.SYS and the rest of the folder, standard error.
//
// A run is cheap but waits on the door's clock (the farewell's dots come a
// second apart), so runs go in a pool of many at once, each on a board,
// terminals and line of its own, all served by one poll(). The door ends a
// run by itself; nothing here sleeps.
//
// The door's stream has one part whose end races with the hang-up: after the
// last dot it sends the rest of the farewell in one go and writes PCBOARD.SYS
// back. A cut there may find the door already done, and then the run ends
// normally; a cut anywhere before it must take the carrier-lost path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/run_pool.h"
#include "tests/support/test_board.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::platform::UniqueDescriptor;
using morvane::testing::TempDir;
using morvane::testing_support::ChildProcess;
using morvane::testing_support::ChildSetup;
using morvane::testing_support::ExitStatus;
using morvane::testing_support::kRunTimeoutMs;
using morvane::testing_support::Pipe;
using morvane::testing_support::TestBoard;
using morvane::testing_support::VtermScreen;
using morvane::tools::PseudoTerminal;

constexpr std::size_t kRunsAtOnce = 48;
const std::string kCarrierNotice = " Carrier Lost...... Returning to Morvane Test Board";
const std::string kLastDot = "\x1b[0;1;33;40m .";  // the third dot, in yellow

enum class LineKind { kModem, kSocket, kStdio };
enum class Event {
  kNone,
  kCloseLine,
  kResetLine,
  kHangUp,
  kHangUpThenTerminate,
  kTerminate,
  kInterrupt,
  kQuit,
  kOtherSignal  // Plan::signal
};

// The example door's menu prompt: a moment to signal it while it waits.
constexpr std::size_t kAtThePrompt = static_cast<std::size_t>(-1);
const std::string kDemoPrompt = "Your choice ";

struct Plan {
  LineKind line;
  Event event;
  std::size_t after;  // bytes of the caller's stream before the event, or kAtThePrompt
  // The example door on a board of several nodes, where it holds the node
  // lock while it runs, instead of the busy door.
  bool demo = false;
  int signal = 0;  // for kOtherSignal
};

// The signals that end the run the clean way besides SIGTERM, SIGINT and
// SIGQUIT, and those it ignores: every other one whose default action would
// end it, which ended it so before, with the terminals raw and the node's
// files left behind.
const int kAlsoEnding[] = {SIGXCPU, SIGPWR};
bool ends_the_run(int number) {
  return std::find(std::begin(kAlsoEnding), std::end(kAlsoEnding), number) != std::end(kAlsoEnding);
}
const int kIgnored[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXFSZ, SIGIO, SIGSTKFLT};
// The real-time signals too (SIGRTMIN and SIGRTMAX are not constants).
std::vector<int> ignored_signals() {
  std::vector<int> numbers(std::begin(kIgnored), std::end(kIgnored));
  numbers.push_back(SIGRTMIN);
  numbers.push_back(SIGRTMAX);
  return numbers;
}

std::string describe(const Plan& plan) {
  static const char* const lines[] = {"modem", "socket", "standard input and output"};
  static const char* const events[] = {
      "nothing", "line closed", "line reset", "SIGHUP", "SIGHUP then SIGTERM",
      "SIGTERM", "SIGINT",      "SIGQUIT"};
  const std::string event = plan.event == Event::kOtherSignal
                                ? std::string("signal ") + std::to_string(plan.signal) + " (" +
                                      strsignal(plan.signal) + ")"
                                : events[static_cast<int>(plan.event)];
  return std::string(plan.demo ? "the example door: " : "") + event + " on the " +
         lines[static_cast<int>(plan.line)] +
         (plan.after == kAtThePrompt ? " at its prompt"
                                     : " after byte " + std::to_string(plan.after));
}

// A text without its blanks and row ends: the notice follows the last text
// on its row, so it may wrap anywhere, at a blank too.
std::string without_blanks(const std::string& text) {
  std::string result;
  for (char c : text)
    if (c != ' ' && c != '\n') result.push_back(c);
  return result;
}

// The signal a plan's event ends the run with (SIGTERM after a SIGHUP).
int signal_of(const Plan& plan) {
  if (plan.event == Event::kOtherSignal) return plan.signal;
  return plan.event == Event::kInterrupt ? SIGINT : plan.event == Event::kQuit ? SIGQUIT : SIGTERM;
}

termios mode_of(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return mode;
}

// One busy-door run of a plan: its board, terminals and line, and the door.
class DoorRun {
 public:
  DoorRun(const Plan& plan, morvane::testing::TempDir& dir) : plan_(plan), dir_(dir) {
    TestBoard board;
    morvane::testing_support::remote_caller(board);
    if (plan_.demo) board.data.item(90) = "-1";  // a board of several nodes
    drop_ = board.drop;
    board.write(dir_);
    before_ = morvane::testing_support::folder_snapshot(dir_);
    std::vector<std::string> settings = {"TERM=xterm-256color"};
    std::vector<std::pair<int, int>> descriptors = {{2, errors_.write_end.get()}};
    if (plan_.line != LineKind::kStdio) {
      sysop_.emplace(25, 80);
      sysop_mode_ = mode_of(sysop_->terminal());
      descriptors.push_back({0, sysop_->terminal()});
      descriptors.push_back({1, sysop_->terminal()});
    }
    switch (plan_.line) {
      case LineKind::kModem: {
        modem_.emplace();
        termios raw = mode_of(modem_->terminal());
        cfmakeraw(&raw);
        tcsetattr(modem_->terminal(), TCSANOW, &raw);
        settings.push_back(std::string("MORVANE_COM1=") + ttyname(modem_->terminal()));
        caller_fd_ = modem_->controller();
        break;
      }
      case LineKind::kSocket: {
        auto [caller, door] = morvane::testing_support::tcp_pair();
        caller_socket_.reset(caller);
        door_socket_.reset(door);
        settings.push_back("MORVANE_SOCKET=3");
        descriptors.push_back({3, door});
        caller_fd_ = caller;
        break;
      }
      case LineKind::kStdio:
        modem_.emplace();  // the caller's terminal, as a board gives it on 0 and 1
        caller_mode_ = mode_of(modem_->terminal());
        settings.push_back("MORVANE_STDIO=1");
        descriptors.push_back({0, modem_->terminal()});
        descriptors.push_back({1, modem_->terminal()});
        caller_fd_ = modem_->controller();
        break;
    }
    door_.emplace(morvane::testing_support::door_setup(plan_.demo ? MORVANE_DEMO : MORVANE_KRAVMSGS,
                                                       dir_, settings, std::move(descriptors),
                                                       {"KRAVMSGS.CFG"}));
    errors_.write_end.reset();
    door_socket_.reset();
    if (sysop_) {
      sysop_->close_terminal();
      door_->collect(sysop_->controller(), [this](std::string_view bytes) { show(bytes); });
    }
    // The modem's terminal side stays open until the door has opened it
    // itself (the first byte); standard input and output are the door's now.
    if (plan_.line == LineKind::kStdio) modem_->close_terminal();
    door_->collect(caller_fd_);
    door_->collect(errors_.read_end.get());
  }

  bool started() const { return door_ && door_->started() && caller_fd_ >= 0; }
  std::vector<int> watched() const { return door_->watched_descriptors(); }
  const morvane::testing::TempDir& dir() const { return dir_; }
  ChildProcess& door() { return *door_; }
  const std::string& stream() const { return door_->collected(caller_fd_); }

  // Serves the run once after a poll(): reads, and does the event when due.
  // True once the run is over; a run that is still going after the time-out
  // is a failure, and is killed.
  bool serve() {
    if (std::chrono::steady_clock::now() - started_ > std::chrono::milliseconds(kRunTimeoutMs)) {
      ADD_FAILURE() << describe(plan_) << ": still running after the time-out";
      door_->send_signal(SIGKILL);
      hang_up_line(false);
      started_ = std::chrono::steady_clock::time_point::max();
    }
    door_->read_available();
    if (plan_.line == LineKind::kModem && !stream().empty()) modem_->close_terminal();
    const bool due = plan_.after == kAtThePrompt ? stream().find(kDemoPrompt) != std::string::npos
                                                 : stream().size() >= plan_.after;
    if (!acted_ && due) act();
    // The board's SIGTERM follows its SIGHUP once the door has gone on.
    if (terminate_after_ && stream().size() > *terminate_after_) {
      door_->send_signal(SIGTERM);
      terminate_after_.reset();
    }
    return door_->status() && door_->watched_descriptors().empty();
  }

  // Checks what everyone sees now that the door has ended; `final_part` is
  // where the racing last part of a complete stream of this line begins.
  void judge(const std::string& complete, std::size_t final_part) {
    SCOPED_TRACE(describe(plan_) + " (" + std::to_string(cut_at_) + " bytes there)");
    ASSERT_TRUE(door_->status().has_value());
    const ExitStatus status = *door_->status();
    // Judged by what had come when the event came: a loaded machine can
    // leave a look at the line late, and the door meanwhile goes on.
    const bool before_the_race = cut_at_ < final_part;
    const std::string drop = dir_.read("PCBOARD.SYS");
    const bool untouched = drop == before_.at("PCBOARD.SYS");
    const bool written_back = drop == morvane::testing_support::written_back(drop_);
    EXPECT_TRUE(untouched || written_back) << "PCBOARD.SYS half written";
    EXPECT_EQ(names(morvane::testing_support::folder_snapshot(dir_)), names(before_))
        << "a file left behind (a log, a node-lock file, a temporary)";
    EXPECT_EQ(door_->collected(errors_.read_end.get()), "");

    if (plan_.demo) {
      // The example door waits at its menu: only the signal ends it, and the
      // node-lock file it held goes with it.
      EXPECT_TRUE(!status.exited && status.signal == signal_of(plan_))
          << morvane::testing_support::describe(status);
      EXPECT_TRUE(untouched);
    }
    Event event = plan_.demo ? Event::kNone : plan_.event;
    if (event == Event::kOtherSignal && !ends_the_run(plan_.signal)) {
      // Ignored: the run goes on to its own end.
      EXPECT_TRUE(status.exited && status.code == 0) << morvane::testing_support::describe(status);
      EXPECT_TRUE(written_back);
      EXPECT_EQ(stream(), complete);
      event = Event::kNone;
    }
    switch (event) {
      case Event::kCloseLine:
      case Event::kResetLine:
      case Event::kHangUp:
        if (plan_.event == Event::kHangUp && plan_.line != LineKind::kStdio) {
          // The sysop's terminal went away: the caller is served to the end.
          EXPECT_TRUE(status.exited && status.code == 0)
              << morvane::testing_support::describe(status);
          EXPECT_TRUE(written_back);
          EXPECT_EQ(stream(), complete);
          break;
        }
        EXPECT_TRUE(status.exited && status.code == 0)
            << morvane::testing_support::describe(status);
        if (before_the_race) {
          EXPECT_TRUE(untouched) << "written back after the caller hung up";
        }
        if (untouched && sysop_) {
          EXPECT_NE(without_blanks(last_alternate_screen_).find(without_blanks(kCarrierNotice)),
                    std::string::npos)
              << last_alternate_screen_;
        }
        break;
      case Event::kHangUpThenTerminate:
      case Event::kTerminate:
      case Event::kInterrupt:
      case Event::kQuit:
      case Event::kOtherSignal: {
        const bool killed = !status.exited && status.signal == signal_of(plan_);
        EXPECT_TRUE(killed || (status.exited && status.code == 0 && written_back))
            << morvane::testing_support::describe(status);
        // After a SIGHUP the door goes on, and the SIGTERM comes later.
        if (before_the_race && plan_.event != Event::kHangUpThenTerminate) {
          EXPECT_TRUE(killed) << morvane::testing_support::describe(status);
          EXPECT_TRUE(untouched);
        }
        break;
      }
      case Event::kNone: break;
    }
    // Every terminal the run changed is as it was.
    if (sysop_) {
      const termios after = mode_of(sysop_->controller());
      EXPECT_EQ(after.c_lflag, sysop_mode_.c_lflag);
      EXPECT_EQ(after.c_iflag, sysop_mode_.c_iflag);
      EXPECT_EQ(after.c_oflag, sysop_mode_.c_oflag);
      EXPECT_FALSE(screen_.alternate_screen());
      EXPECT_TRUE(screen_.cursor_visible());
    }
    if (plan_.line == LineKind::kStdio) {
      const termios after = mode_of(modem_->controller());
      EXPECT_EQ(after.c_lflag, caller_mode_.c_lflag);
      EXPECT_EQ(after.c_iflag, caller_mode_.c_iflag);
      EXPECT_EQ(after.c_oflag, caller_mode_.c_oflag);
    }
  }

 private:
  static std::vector<std::string> names(const std::map<std::string, std::string>& files) {
    std::vector<std::string> result;
    for (const auto& entry : files) result.push_back(entry.first);
    return result;
  }

  // The sysop's screen; what the alternate screen showed last is kept, since
  // the run's end leaves it for the terminal's own screen.
  void show(std::string_view bytes) {
    static const std::string leave = morvane::platform::ScreenPainter::leave_sequence();
    const std::size_t at = bytes.find(leave);
    screen_.feed(bytes.substr(0, at));
    if (screen_.alternate_screen()) last_alternate_screen_ = screen_.text();
    if (at != std::string_view::npos) screen_.feed(bytes.substr(at));
  }

  // Hangs the caller's end up: closes it (with a reset where asked), keeping
  // its descriptor number taken (by /dev/null) so that no other run's
  // descriptor can take it while the door's collected ones are watched.
  void hang_up_line(bool reset) {
    if (reset) {
      linger abort{1, 0};
      setsockopt(caller_fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else if (plan_.line == LineKind::kSocket) {
      shutdown(caller_fd_, SHUT_RDWR);
    }
    const int null_device = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup3(null_device, caller_fd_, O_CLOEXEC);
    close(null_device);
  }

  void act() {
    acted_ = true;
    cut_at_ = stream().size();
    switch (plan_.event) {
      case Event::kNone: break;
      case Event::kCloseLine: hang_up_line(false); break;
      case Event::kResetLine: hang_up_line(true); break;
      case Event::kHangUp: door_->send_signal(SIGHUP); break;
      case Event::kHangUpThenTerminate:
        door_->send_signal(SIGHUP);
        terminate_after_ = stream().size();
        break;
      case Event::kTerminate: door_->send_signal(SIGTERM); break;
      case Event::kInterrupt: door_->send_signal(SIGINT); break;
      case Event::kQuit: door_->send_signal(SIGQUIT); break;
      case Event::kOtherSignal: door_->send_signal(plan_.signal); break;
    }
  }

  Plan plan_;
  morvane::testing::TempDir& dir_;
  morvane::tools::DropFile drop_;
  std::map<std::string, std::string> before_;
  Pipe errors_;
  std::optional<PseudoTerminal> sysop_;
  termios sysop_mode_{};
  std::optional<PseudoTerminal> modem_;  // the modem, or the caller's terminal on 0 and 1
  termios caller_mode_{};
  UniqueDescriptor caller_socket_;
  UniqueDescriptor door_socket_;
  int caller_fd_ = -1;
  std::optional<ChildProcess> door_;
  VtermScreen screen_{25, 80};
  std::string last_alternate_screen_;
  bool acted_ = false;
  std::size_t cut_at_ = 0;  // the bytes of the stream there when the event came
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::optional<std::size_t> terminate_after_;  // SIGTERM once the stream is longer
};

// Runs every plan, kRunsAtOnce at a time; `judge` sees each run at its end.
void run_all(const std::vector<Plan>& plans, const std::function<void(DoorRun&)>& judge) {
  std::deque<morvane::testing::TempDir> dirs;  // each run's board; gone in reverse order at the end
  const bool started = morvane::testing_support::run_in_a_pool<DoorRun, Plan>(
      plans, kRunsAtOnce, kRunTimeoutMs,
      [&](const Plan& plan) { return std::make_unique<DoorRun>(plan, dirs.emplace_back()); },
      judge);
  while (!dirs.empty()) dirs.pop_back();
  if (!started) GTEST_SKIP() << "no pseudo-terminal or socket here";
}

// The long tests are split into ranges of their moments, which ctest runs
// side by side: range k (from 0) of kRanges takes the moments (a number of
// bytes of the stream) from k * kRangeBytes on, below (k + 1) * kRangeBytes,
// and the last range every moment from its start to the end of the stream,
// so together the ranges take every moment the whole test took. Each range
// plays the complete stream first; the stream's end may differ by a dot
// between runs on a loaded machine, which only the last range sees.
constexpr int kRanges = 6;
constexpr std::size_t kRangeBytes = 100;

struct Moments {
  std::size_t first;
  std::size_t end;  // past the last; the end of the stream for the last range
};

Moments range_of(int range, std::size_t stream_size) {
  const std::size_t first = static_cast<std::size_t>(range) * kRangeBytes;
  return {first, range + 1 == kRanges ? stream_size : first + kRangeBytes};
}

std::string range_name(int range) {
  return std::to_string(range + 1) + "of" + std::to_string(kRanges);
}

// The complete stream of a run on `line` with nothing happening, and where
// its racing last part begins.
std::pair<std::string, std::size_t> complete_stream(LineKind line) {
  std::string complete;
  run_all({{line, Event::kNone, 0}}, [&](DoorRun& run) { complete = run.stream(); });
  const std::size_t final_part = complete.find(kLastDot);
  EXPECT_NE(final_part, std::string::npos) << complete;
  return {complete, final_part};
}

// Every prefix of the stream from byte 1 on, in the range's share of them.
void cut_after_every_prefix(LineKind line, Event event, int range) {
  auto [complete, final_part] = complete_stream(line);
  const Moments moments = range_of(range, complete.size());
  ASSERT_LT(moments.first, complete.size()) << "a range with no prefix: fewer ranges will do";
  std::vector<Plan> plans;
  for (std::size_t after = std::max<std::size_t>(moments.first, 1);
       after < std::min(moments.end, complete.size()); ++after)
    plans.push_back({line, event, after});
  run_all(plans, [&](DoorRun& run) { run.judge(complete, final_part); });
}

class PrefixRange : public ::testing::TestWithParam<int> {};

std::string prefix_range_name(const ::testing::TestParamInfo<int>& range) {
  return range_name(range.param);
}

INSTANTIATE_TEST_SUITE_P(CarrierDrop, PrefixRange, ::testing::Range(0, kRanges), prefix_range_name);

TEST_P(PrefixRange, ModemHungUpAfterEveryPrefixOfTheStream) {
  cut_after_every_prefix(LineKind::kModem, Event::kCloseLine, GetParam());
}

TEST_P(PrefixRange, SocketClosedAfterEveryPrefixOfTheStream) {
  cut_after_every_prefix(LineKind::kSocket, Event::kCloseLine, GetParam());
}

TEST_P(PrefixRange, SocketResetAfterEveryPrefixOfTheStream) {
  cut_after_every_prefix(LineKind::kSocket, Event::kResetLine, GetParam());
}

// Signals at moments all along the stream (every 13th byte, and for SIGTERM
// and SIGINT also at once after the start): SIGHUP is the caller hanging up
// when the line is standard input and output, else the sysop's terminal
// going away; SIGTERM, SIGINT and SIGQUIT, alone or (SIGTERM) after SIGHUP
// as boards send them, end the run at once with every terminal put back.
// (SIGQUIT, whose default action dumps core, ended the run so before: the
// terminals raw, the watch socket and the node-lock file left behind.)
// The example door holds the node lock on a board of several nodes; SIGTERM,
// SIGINT or SIGQUIT at any moment of its start or at its menu ends it with
// the terminals put back and no node-lock file left to block the other nodes.
TEST(Signals, AnEndSignalRemovesTheNodeLockOfThisRun) {
  std::string until_the_prompt;
  run_all({{LineKind::kSocket, Event::kTerminate, kAtThePrompt, true}},
          [&](DoorRun& run) { until_the_prompt = run.stream(); });
  ASSERT_NE(until_the_prompt.find(kDemoPrompt), std::string::npos) << until_the_prompt;
  std::vector<Plan> plans;
  for (Event event : {Event::kTerminate, Event::kInterrupt, Event::kQuit}) {
    // SIGQUIT before the door has set its handlers would dump core, as the
    // signal does by default: its moments start at the first byte.
    const std::size_t first = event == Event::kQuit ? 1 : 0;
    for (std::size_t after = first; after < until_the_prompt.size(); after += 13)
      plans.push_back({LineKind::kSocket, event, after, true});
    plans.push_back({LineKind::kSocket, event, kAtThePrompt, true});
  }
  // The others that end it, from the first byte on (the handlers are set).
  for (int number : kAlsoEnding) {
    for (std::size_t after = 1; after < until_the_prompt.size(); after += 29)
      plans.push_back({LineKind::kSocket, Event::kOtherSignal, after, true, number});
    plans.push_back({LineKind::kSocket, Event::kOtherSignal, kAtThePrompt, true, number});
  }
  run_all(plans, [&](DoorRun& run) { run.judge(until_the_prompt, until_the_prompt.size()); });
}

// Every other signal whose default action ends a process, at moments all
// along the busy door's run, from its first byte (once the handlers are
// set), with the sysop at a terminal and the caller on a socket, and with
// the caller's terminal as standard input and output: SIGXCPU and SIGPWR
// end the run as SIGTERM does, with every terminal put back and no file
// left; the others are ignored, and the run goes on to its own end.
class OtherSignals : public ::testing::TestWithParam<LineKind> {};

INSTANTIATE_TEST_SUITE_P(Signals, OtherSignals,
                         ::testing::Values(LineKind::kSocket, LineKind::kStdio),
                         [](const ::testing::TestParamInfo<LineKind>& line) {
                           return line.param == LineKind::kSocket ? "Socket" : "Stdio";
                         });

TEST_P(OtherSignals, EndTheRunCleanlyOrAreIgnored) {
  constexpr std::size_t kStride = 61;
  const LineKind line = GetParam();
  auto [complete, final_part] = complete_stream(line);
  std::vector<int> numbers = ignored_signals();
  numbers.insert(numbers.end(), std::begin(kAlsoEnding), std::end(kAlsoEnding));
  std::vector<Plan> plans;
  for (int number : numbers)
    for (std::size_t after = 1; after < complete.size(); after += kStride)
      plans.push_back({line, Event::kOtherSignal, after, false, number});
  run_all(plans, [&](DoorRun& run) { run.judge(complete, final_part); });
}

// A caller who hangs up at the example door's prompt, typing nothing more,
// while it holds the node lock: the run ends on the lost carrier, and the
// node-lock file goes with it, so the other nodes are not kept out of a door
// nobody uses.
TEST(CarrierDrop, NodeLockGoesWithTheCaller) {
  run_all({{LineKind::kSocket, Event::kCloseLine, kAtThePrompt, true}}, [](DoorRun& run) {
    ASSERT_TRUE(run.door().status().has_value());
    EXPECT_TRUE(run.door().status()->exited && run.door().status()->code == 0)
        << morvane::testing_support::describe(*run.door().status());
    EXPECT_FALSE(run.dir().exists("MORVDEMO.NET"));
  });
}

// Each line's moments, in the range's share of them: a test for each line
// and range.
using LineAndRange = std::tuple<LineKind, int>;
class MomentRange : public ::testing::TestWithParam<LineAndRange> {};

std::string moment_range_name(const ::testing::TestParamInfo<LineAndRange>& moments) {
  static const char* const kLines[] = {"Modem", "Socket", "Stdio"};
  return kLines[static_cast<int>(std::get<0>(moments.param))] +
         range_name(std::get<1>(moments.param));
}

INSTANTIATE_TEST_SUITE_P(Signals, MomentRange,
                         ::testing::Combine(::testing::Values(LineKind::kModem, LineKind::kSocket,
                                                              LineKind::kStdio),
                                            ::testing::Range(0, kRanges)),
                         moment_range_name);

TEST_P(MomentRange, AtMomentsAllAlongTheRun) {
  struct Kind {
    LineKind line;
    Event event;
  };
  const Kind kinds[] = {
      {LineKind::kStdio, Event::kHangUp},     {LineKind::kModem, Event::kHangUp},
      {LineKind::kSocket, Event::kHangUp},    {LineKind::kSocket, Event::kHangUpThenTerminate},
      {LineKind::kSocket, Event::kTerminate}, {LineKind::kStdio, Event::kTerminate},
      {LineKind::kSocket, Event::kInterrupt}, {LineKind::kStdio, Event::kInterrupt},
      {LineKind::kSocket, Event::kQuit},      {LineKind::kStdio, Event::kQuit},
  };
  constexpr std::size_t kStride = 13;
  const auto [line, range] = GetParam();
  auto [complete, final_part] = complete_stream(line);
  const Moments moments = range_of(range, complete.size());
  ASSERT_LT(moments.first, complete.size()) << "a range with no moment: fewer ranges will do";
  std::vector<Plan> plans;
  for (const Kind& kind : kinds) {
    if (kind.line != line) continue;
    // A SIGHUP or SIGQUIT before the door has set its handlers would end it
    // as the signal does by default: their moments start at the first byte.
    const bool after_the_handlers = kind.event == Event::kHangUp ||
                                    kind.event == Event::kHangUpThenTerminate ||
                                    kind.event == Event::kQuit;
    const std::size_t first = after_the_handlers ? 1 : 0;
    for (std::size_t after = first; after < complete.size(); after += kStride)
      if (after >= moments.first && after < moments.end) plans.push_back({line, kind.event, after});
  }
  run_all(plans, [&](DoorRun& run) { run.judge(complete, final_part); });
}

}  // namespace
