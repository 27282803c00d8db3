// The real busy door, kravmsgs, run as a board runs it: "kravmsgs KRAVMSGS.CFG"
// in the board's folder, with the caller on a pseudo-terminal playing the
// modem of COM1, on a connected socket handed down as a descriptor, or on
// standard input and output, and the sysop's terminal a pseudo-terminal of
// its own. What the caller's terminal and the sysop's terminal show (both
// rendered by libvterm), the terminal's mode, PCBOARD.SYS and the rest of the
// folder afterwards, and the exit code or the signal that ended the run.
//
// The door runs on the real clock, so a run lasts the few seconds of the
// farewell animation; every wait sleeps in poll() until the door writes or
// ends, with a generous time-out. Each test writes its board into folders of
// its own.
#include "door/kravmsgs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/test_board.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing::TempDir;
using morvane::testing_support::ChildProcess;
using morvane::testing_support::ChildSetup;
using morvane::testing_support::door_environment;
using morvane::testing_support::ExitStatus;
using morvane::testing_support::expect_exit;
using morvane::testing_support::expect_notice_and_farewell;
using morvane::testing_support::kBeforeTheName;
using morvane::testing_support::kNotice;
using morvane::testing_support::kRunTimeoutMs;
using morvane::testing_support::Pipe;
using morvane::testing_support::remote_caller;
using morvane::testing_support::row_of;
using morvane::testing_support::send_all;
using morvane::testing_support::SocketPair;
using morvane::testing_support::telnet_data_and_commands;
using morvane::testing_support::TestBoard;
using morvane::testing_support::VtermScreen;
using morvane::testing_support::written_back;
using morvane::tools::DropFile;
using morvane::tools::PseudoTerminal;

constexpr char kIac = '\xFF';
constexpr char kWill = '\xFB';
constexpr char kDo = '\xFD';
constexpr char kDont = '\xFE';
constexpr char kEcho = 1;
constexpr char kSuppressGoAhead = 3;
constexpr char kWindowSize = 31;

// The busy door started in `dir` as "kravmsgs <words>".
ChildSetup door_setup(const morvane::testing::TempDir& dir,
                      const std::vector<std::string>& settings,
                      std::vector<std::pair<int, int>> descriptors,
                      const std::vector<std::string>& words = {"KRAVMSGS.CFG"}) {
  return morvane::testing_support::door_setup(MORVANE_KRAVMSGS, dir, settings,
                                              std::move(descriptors), words);
}

using Snapshot = std::map<std::string, std::string>;

std::vector<std::string> file_names(const Snapshot& files) {
  std::vector<std::string> names;
  for (const auto& entry : files) names.push_back(entry.first);
  return names;
}

std::vector<std::string> file_names(const morvane::testing::TempDir& dir) {
  return file_names(morvane::testing_support::folder_snapshot(dir));
}

// ---------------------------------------------------------------------------
// The caller on COM1, a pseudo-terminal standing in for the modem.

TEST(KravmsgsOnAModem, CallerSeesTheNoticeAndFarewellAndPcboardSysIsWrittenBack) {
  struct Case {
    const char* title;
    std::string extension;  // PCBOARD.SYS bytes beyond the 128 of the record
  };
  static const char kExtension[] = "EXTENSION\0\x01\x7f\x80\xfe\xff tail\r\n";
  const Case cases[] = {
      {"a record of exactly 128 bytes", ""},
      {"a record with an extension", std::string(kExtension, sizeof kExtension - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    PseudoTerminal modem;
    if (!modem.ok()) GTEST_SKIP() << "no pseudo-terminal";
    termios raw{};
    ASSERT_EQ(tcgetattr(modem.terminal(), &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(modem.terminal(), TCSANOW, &raw), 0);
    const std::string device = ttyname(modem.terminal());

    morvane::testing::TempDir dir;
    TestBoard board;
    remote_caller(board);
    board.drop.extension = c.extension;
    board.write(dir);
    Pipe errors;

    ChildProcess door(door_setup(dir, {"MORVANE_COM1=" + device}, {{2, errors.write_end.get()}}));
    ASSERT_TRUE(door.started());
    errors.write_end.reset();
    VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
    door.collect(modem.controller(), [&](std::string_view bytes) { caller.feed(bytes); });
    door.collect(errors.read_end.get());
    // Once the door has written, it holds the device open itself; from then
    // on the door's closing of the port is the end of the caller's bytes.
    ASSERT_TRUE(door.read_until([&] { return !door.collected(modem.controller()).empty(); },
                                kRunTimeoutMs));
    modem.close_terminal();

    expect_exit(door.wait(kRunTimeoutMs), 0);
    expect_notice_and_farewell(caller, "JOHN");
    const std::string after = dir.read("PCBOARD.SYS");
    EXPECT_EQ(after.size(), 128 + c.extension.size());
    EXPECT_EQ(after, written_back(board.drop));
    EXPECT_EQ(after.substr(128), c.extension);
    EXPECT_FALSE(dir.exists("MORVANE.ERR"));
    EXPECT_FALSE(dir.exists("KRAVMSGS.NET"));
    EXPECT_EQ(door.collected(errors.read_end.get()), "");
  }
}

// ---------------------------------------------------------------------------
// The caller on a connected socket handed down by the board.

TEST(KravmsgsOnASocket, TelnetDoublesTheByte255AndNegotiationNeverShows) {
  struct Case {
    const char* title;
    std::vector<std::string> settings;
    bool telnet;
    VtermScreen::Encoding encoding;  // of the caller's terminal
    std::string name_on_the_wire;    // the first name within the closing line
  };
  // A first name holding the byte 255, code page 437's non-breaking blank.
  const std::string byte255(1, '\xFF');
  const std::string name = "JO" + byte255 + "ANN";
  const std::string doubled = "JO" + byte255 + byte255 + "ANN";
  const std::string shown = "JO" + std::string("\xC2\xA0") + "ANN";  // as UTF-8
  const Case cases[] = {
      {"telnet by default", {}, true, VtermScreen::Encoding::Cp437, doubled},
      {"MORVANE_TELNET=0", {"MORVANE_TELNET=0"}, false, VtermScreen::Encoding::Cp437, name},
      {"MORVANE_UTF8=1: 255 goes as UTF-8, nothing to double",
       {"MORVANE_UTF8=1"},
       true,
       VtermScreen::Encoding::Utf8,
       shown},
  };
  // The caller's client agrees to the door's offers and offers its window
  // size, which the door does not do.
  const std::string negotiation = {kIac, kDo,   kEcho,      kIac, kDo, kSuppressGoAhead,
                                   kIac, kWill, kWindowSize};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing::TempDir dir;
    TestBoard board;
    remote_caller(board);
    board.drop.first_name = name;
    board.write(dir);
    SocketPair line;
    ASSERT_GE(line.caller.get(), 0);
    Pipe errors;
    send_all(line.caller.get(), negotiation);

    std::vector<std::string> settings = c.settings;
    settings.push_back("MORVANE_SOCKET=3");
    ChildProcess door(
        door_setup(dir, settings, {{3, line.door.get()}, {2, errors.write_end.get()}}));
    ASSERT_TRUE(door.started());
    line.door.reset();
    errors.write_end.reset();
    door.collect(line.caller.get());
    door.collect(errors.read_end.get());
    expect_exit(door.wait(kRunTimeoutMs), 0);

    const std::string& wire = door.collected(line.caller.get());
    EXPECT_NE(wire.find(kBeforeTheName + c.name_on_the_wire), std::string::npos);
    std::string data = wire;
    if (c.telnet) {
      auto [bytes, commands] = telnet_data_and_commands(wire);
      data = bytes;
      // The offers at the start; the agreement is not answered again; the
      // window size is refused.
      EXPECT_EQ(wire.substr(0, 6),
                std::string({kIac, kWill, kEcho, kIac, kWill, kSuppressGoAhead}));
      EXPECT_EQ(commands, std::string({kIac, kWill, kEcho, kIac, kWill, kSuppressGoAhead, kIac,
                                       kDont, kWindowSize}));
    } else {
      EXPECT_EQ(std::count(wire.begin(), wire.end(), kIac), 1) << "only the name's byte 255";
    }
    VtermScreen caller(25, 80, c.encoding);
    caller.feed(data);
    expect_notice_and_farewell(caller, shown);
    EXPECT_EQ(dir.read("PCBOARD.SYS"), written_back(board.drop));
    EXPECT_FALSE(dir.exists("MORVANE.ERR"));
    EXPECT_EQ(door.collected(errors.read_end.get()), "");
  }
}

// ---------------------------------------------------------------------------
// The caller hangs up during the farewell: the run ends there with exit code
// 0, without the rest of the farewell, without writing PCBOARD.SYS back,
// without a log entry.

TEST(KravmsgsCarrierLoss, CallerGoneDuringTheFarewellEndsTheRunAtOnce) {
  enum class HangUp { kSocketClosed, kHangUpSignal, kEndOfInput };
  struct Case {
    const char* title;
    HangUp hang_up;
  };
  const Case cases[] = {
      {"the caller's socket closes", HangUp::kSocketClosed},
      {"SIGHUP, the caller on standard input and output", HangUp::kHangUpSignal},
      {"standard input ends, the caller on standard input and output", HangUp::kEndOfInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing::TempDir dir;
    TestBoard board;
    remote_caller(board);
    board.write(dir);
    const auto before = morvane::testing_support::folder_snapshot(dir);
    Pipe errors;
    SocketPair socket;
    Pipe input;   // the door's standard input, the caller's keys
    Pipe output;  // the door's standard output, the caller's screen

    const bool on_socket = c.hang_up == HangUp::kSocketClosed;
    ChildSetup setup = on_socket ? door_setup(dir, {"MORVANE_SOCKET=3"},
                                              {{3, socket.door.get()}, {2, errors.write_end.get()}})
                                 : door_setup(dir, {"MORVANE_STDIO=1"},
                                              {{0, input.read_end.get()},
                                               {1, output.write_end.get()},
                                               {2, errors.write_end.get()}});
    ChildProcess door(setup);
    ASSERT_TRUE(door.started());
    socket.door.reset();
    input.read_end.reset();
    output.write_end.reset();
    errors.write_end.reset();
    const int caller_fd = on_socket ? socket.caller.get() : output.read_end.get();
    VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
    door.collect(caller_fd, [&](std::string_view bytes) { caller.feed(bytes); });
    door.collect(errors.read_end.get());

    ASSERT_TRUE(door.read_until_collected(caller_fd, kBeforeTheName + "JOHN", kRunTimeoutMs));
    EXPECT_GT(row_of(caller, kNotice), 0) << caller.text();
    switch (c.hang_up) {
      case HangUp::kSocketClosed: shutdown(socket.caller.get(), SHUT_RDWR); break;
      case HangUp::kHangUpSignal: EXPECT_TRUE(door.send_signal(SIGHUP)); break;
      case HangUp::kEndOfInput: input.write_end.reset(); break;
    }

    expect_exit(door.wait(kRunTimeoutMs), 0);
    const std::string& wire = door.collected(caller_fd);
    EXPECT_EQ(wire.find(" Click !"), std::string::npos);
    EXPECT_EQ(wire.find("Returning to"), std::string::npos);
    EXPECT_EQ(dir.read("PCBOARD.SYS"), before.at("PCBOARD.SYS")) << "written back";
    EXPECT_EQ(file_names(dir), file_names(before));
    EXPECT_EQ(door.collected(errors.read_end.get()), "");
  }
}

// ---------------------------------------------------------------------------
// A local caller: the sysop's terminal is the only screen.

TEST(KravmsgsLocal, MirrorShowsTheNoticeAndTheTerminalComesBackHoweverTheRunEnds) {
  enum class Ending { kRunsToTheEnd, kTerminateSignal, kControlC };
  struct Case {
    const char* title;
    Ending ending;
    int ended_by;  // the signal that ends the process; 0 when it exits with code 0
  };
  const Case cases[] = {
      {"the run ends by itself", Ending::kRunsToTheEnd, 0},
      {"SIGTERM mid-run", Ending::kTerminateSignal, SIGTERM},
      {"Ctrl-C typed at the sysop's keyboard mid-run", Ending::kControlC, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    PseudoTerminal sysop(25, 80);
    PseudoTerminal modem;  // COM1: a local caller must not open it
    if (!sysop.ok() || !modem.ok()) GTEST_SKIP() << "no pseudo-terminal";
    termios before{};
    termios modem_before{};
    ASSERT_EQ(tcgetattr(sysop.terminal(), &before), 0);
    ASSERT_EQ(tcgetattr(modem.terminal(), &modem_before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);

    morvane::testing::TempDir dir;
    TestBoard board;  // a local caller; the drop file names COM1 all the same
    board.drop.comm_port = "1";
    board.drop.chat_minutes = std::nullopt;
    board.write(dir);
    const auto files_before = morvane::testing_support::folder_snapshot(dir);
    Pipe errors;
    ChildSetup setup = door_setup(
        dir, {"TERM=xterm-256color", std::string("MORVANE_COM1=") + ttyname(modem.terminal())},
        {{0, sysop.terminal()}, {1, sysop.terminal()}, {2, errors.write_end.get()}});
    setup.controlling_terminal = 0;
    ChildProcess door(setup);
    ASSERT_TRUE(door.started());
    sysop.close_terminal();  // the door has its own; the controller reads its mode
    errors.write_end.reset();
    VtermScreen screen(25, 80);
    door.collect(sysop.controller(), [&](std::string_view bytes) { screen.feed(bytes); });
    door.collect(errors.read_end.get());

    // The mirror draws the local screen on the terminal's alternate screen.
    ASSERT_TRUE(door.read_until(
        [&] { return screen.alternate_screen() && row_of(screen, kNotice) > 0; }, kRunTimeoutMs))
        << screen.text();
    {
      const int notice = row_of(screen, kNotice);
      SCOPED_TRACE("sysop's screen:\n" + screen.text());
      EXPECT_EQ(screen.row_text(notice), kNotice);
      EXPECT_EQ(screen.fg(notice, 1), 6);  // bright cyan
      EXPECT_TRUE(screen.bold(notice, 1));
      EXPECT_FALSE(screen.blink(notice, 1));
      EXPECT_EQ(screen.fg(notice, 36), 3);  // blinking bright yellow
      EXPECT_TRUE(screen.bold(notice, 36));
      EXPECT_TRUE(screen.blink(notice, 36));
      EXPECT_GT(row_of(screen, morvane::door::kBanner), 0);
    }
    termios during{};
    ASSERT_EQ(tcgetattr(sysop.controller(), &during), 0);
    EXPECT_FALSE(during.c_lflag & ICANON) << "the keyboard reads the terminal raw";

    switch (c.ending) {
      case Ending::kRunsToTheEnd: break;
      case Ending::kTerminateSignal: EXPECT_TRUE(door.send_signal(SIGTERM)); break;
      case Ending::kControlC: sysop.type("\x03"); break;
    }
    const std::optional<ExitStatus> status = door.wait(kRunTimeoutMs);
    if (c.ended_by == 0) {
      expect_exit(status, 0);
      EXPECT_EQ(dir.read("PCBOARD.SYS"), written_back(board.drop));
      // The door's last screen stays on the terminal's own screen: the
      // farewell's last lines, where the mirror drew them.
      const int farewell = row_of(screen, "Thank you for using KravMsgs !");
      EXPECT_GT(farewell, 0) << screen.text();
      EXPECT_GT(row_of(screen, "Please wait while PCBoard reloads"), farewell) << screen.text();
    } else {
      // Ended at once by the signal, none of the run's own closing done.
      ASSERT_TRUE(status.has_value()) << "the door was still running after the time-out";
      EXPECT_TRUE(!status->exited && status->signal == c.ended_by) << describe(*status);
      EXPECT_EQ(dir.read("PCBOARD.SYS"), files_before.at("PCBOARD.SYS"));
      EXPECT_EQ(file_names(dir), file_names(files_before));
    }

    termios after{};
    ASSERT_EQ(tcgetattr(sysop.controller(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_FALSE(screen.alternate_screen());
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(door.collected(errors.read_end.get()), "");

    // No port was opened: COM1's device kept its mode and got nothing.
    termios modem_after{};
    ASSERT_EQ(tcgetattr(modem.terminal(), &modem_after), 0);
    EXPECT_EQ(modem_after.c_lflag, modem_before.c_lflag);
    EXPECT_EQ(modem_after.c_cflag, modem_before.c_cflag);
    pollfd sent{modem.controller(), POLLIN, 0};
    EXPECT_EQ(poll(&sent, 1, 0), 0) << "bytes on COM1";
  }
}

// ---------------------------------------------------------------------------
// A run that takes no terminal although its standard input and output are
// one: MORVANE_HEADLESS=1, or started in the background of the terminal
// (by a shell with job control, the terminal set to stop background
// writers). Nothing reaches the terminal, its mode stays, the run serves
// the caller to the end and is never stopped; SIGTERM ends it at once.

TEST(KravmsgsHeadless, TakesNoTerminalAndIsNeverStopped) {
  enum class Start { kHeadlessSetting, kInTheBackground };
  struct Case {
    const char* title;
    Start start;
    bool terminate;  // SIGTERM once the caller has the notice
  };
  const Case cases[] = {
      {"MORVANE_HEADLESS=1 in the foreground", Start::kHeadlessSetting, false},
      {"started in the background", Start::kInTheBackground, false},
      {"started in the background, then SIGTERM", Start::kInTheBackground, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    PseudoTerminal sysop(25, 80);
    PseudoTerminal modem;
    if (!sysop.ok() || !modem.ok()) GTEST_SKIP() << "no pseudo-terminal";
    termios before{};
    ASSERT_EQ(tcgetattr(sysop.terminal(), &before), 0);
    termios stop_writers = before;
    stop_writers.c_lflag |= TOSTOP;
    ASSERT_EQ(tcsetattr(sysop.terminal(), TCSANOW, &stop_writers), 0);
    before = stop_writers;
    termios raw{};
    ASSERT_EQ(tcgetattr(modem.terminal(), &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(modem.terminal(), TCSANOW, &raw), 0);

    morvane::testing::TempDir dir;
    TestBoard board;
    remote_caller(board);
    board.write(dir);
    Pipe errors;
    std::vector<std::string> settings = {"TERM=xterm-256color",
                                         std::string("MORVANE_COM1=") + ttyname(modem.terminal())};
    if (c.start == Start::kHeadlessSetting) settings.push_back("MORVANE_HEADLESS=1");
    std::vector<std::string> words = {"KRAVMSGS.CFG"};
    std::string program = MORVANE_KRAVMSGS;
    if (c.start == Start::kInTheBackground) {
      // The door is the shell's background job; the shell keeps the terminal.
      words = {"-c", "set -m; \"$0\" KRAVMSGS.CFG & echo $! > door.pid; wait $!", program};
      program = "/bin/sh";
    }
    ChildSetup setup = morvane::testing_support::door_setup(
        program, dir, settings,
        {{0, sysop.terminal()}, {1, sysop.terminal()}, {2, errors.write_end.get()}}, words);
    setup.controlling_terminal = 0;
    ChildProcess door(setup);
    ASSERT_TRUE(door.started());
    sysop.close_terminal();  // the door has its own; the controller reads its mode
    errors.write_end.reset();
    door.collect(sysop.controller());
    door.collect(errors.read_end.get());
    door.collect(modem.controller());
    ASSERT_TRUE(
        door.read_until_collected(modem.controller(), kBeforeTheName + "JOHN", kRunTimeoutMs));
    modem.close_terminal();
    if (c.terminate) {
      pid_t pid = 0;
      if (c.start == Start::kInTheBackground) pid = std::stoi(dir.read("door.pid"));
      ASSERT_GT(pid, 0);
      ASSERT_EQ(kill(pid, SIGTERM), 0);
    }
    const std::optional<ExitStatus> status = door.wait(kRunTimeoutMs);
    ASSERT_TRUE(status.has_value()) << "the door did not end: stopped, or still running";
    if (c.start == Start::kInTheBackground) {
      // The shell's exit status is the door's: 128 + the signal for a killed door.
      expect_exit(status, c.terminate ? 128 + SIGTERM : 0);
    } else {
      expect_exit(status, 0);
    }
    if (!c.terminate) {
      VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
      caller.feed(door.collected(modem.controller()));
      expect_notice_and_farewell(caller, "JOHN");
      EXPECT_EQ(dir.read("PCBOARD.SYS"), written_back(board.drop));
    }
    EXPECT_EQ(door.collected(sysop.controller()), "") << "the door wrote on the terminal";
    termios after{};
    ASSERT_EQ(tcgetattr(sysop.controller(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    // (The shell tells of its job's end by SIGTERM on standard error.)
    if (!c.terminate) {
      EXPECT_EQ(door.collected(errors.read_end.get()), "");
    }
  }
}

// ---------------------------------------------------------------------------
// A start-up check fails: the message for the sysop, exit code 16, nothing
// for the caller and nothing written.

// The first row where `text` starts, each row the terminal wrapped (one
// that fills the width) joined to the next: a line longer than the screen
// is wide (a path in a long TMPDIR) is found too; -1 when none.
int row_of_wrapped(const VtermScreen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string joined = screen.row_text(row);
    for (int next = row;
         morvane::testing_support::cells(screen.row_text(next)) == screen.columns() &&
         next < screen.rows();
         ++next)
      joined += screen.row_text(next + 1);
    if (joined.find(text) != std::string::npos) return row;
  }
  return -1;
}

TEST(KravmsgsStartupFailure, MessageForTheSysopExitCode16NothingWritten) {
  struct Case {
    const char* title;
    std::vector<std::string> words;
    std::string comm_port;
    std::string removed;  // a board file taken away
    std::string message;
    std::string told;  // on standard error after "kravmsgs: "; "@" is the board's folder
  };
  const Case cases[] = {
      {"no command-line argument",
       {},
       "1",
       "",
       "Configuration file (.CFG) parameter is missing. See DOC",
       "no configuration file named on the command line (see --help)"},
      {"the configuration file is missing",
       {"NOSUCH.CFG"},
       "1",
       "",
       "MVnn: Configuration File NOT Found, See Documentation",
       "NOSUCH.CFG: No such file or directory"},
      {"an invalid COM port in PCBOARD.SYS",
       {"KRAVMSGS.CFG"},
       "7",
       "",
       "MVnn: Invalid COM port value in PCBOARD.SYS",
       "@/PCBOARD.SYS: comm port \"7\" is not 0, 1 or 2"},
      {"PCBOARD.DAT is missing",
       {"KRAVMSGS.CFG"},
       "1",
       "PCBOARD.DAT",
       "MVnn: PCBoard.DAT File NOT Found, See Documentation",
       "@/PCBOARD.DAT: No such file or directory"},
  };
  for (const Case& c : cases) {
    for (const bool on_terminal : {true, false}) {
      SCOPED_TRACE(std::string(c.title) + (on_terminal ? ", on a terminal" : ", output to a pipe"));
      morvane::testing::TempDir dir;
      TestBoard board;
      remote_caller(board);
      board.drop.comm_port = c.comm_port;
      board.write(dir);
      if (!c.removed.empty()) std::filesystem::remove(dir.file(c.removed));
      const auto before = morvane::testing_support::folder_snapshot(dir);
      PseudoTerminal sysop(25, 80);
      if (!sysop.ok()) GTEST_SKIP() << "no pseudo-terminal";
      Pipe output;
      Pipe errors;
      SocketPair line;

      // On a terminal, standard error goes there too, as for a sysop who
      // starts the door by hand.
      std::vector<std::pair<int, int>> descriptors = {{3, line.door.get()}};
      if (on_terminal) {
        for (int fd : {0, 1, 2}) descriptors.push_back({fd, sysop.terminal()});
      } else {
        descriptors.push_back({1, output.write_end.get()});
        descriptors.push_back({2, errors.write_end.get()});
      }
      ChildSetup setup = door_setup(dir, {"MORVANE_SOCKET=3", "TERM=xterm-256color"},
                                    std::move(descriptors), c.words);
      if (on_terminal) setup.controlling_terminal = 0;
      ChildProcess door(setup);
      ASSERT_TRUE(door.started());
      sysop.close_terminal();
      line.door.reset();
      output.write_end.reset();
      errors.write_end.reset();
      VtermScreen screen(25, 80);
      const int shown_fd = on_terminal ? sysop.controller() : output.read_end.get();
      door.collect(shown_fd, [&](std::string_view bytes) { screen.feed(bytes); });
      door.collect(line.caller.get());
      door.collect(errors.read_end.get());

      expect_exit(door.wait(kRunTimeoutMs), 16);
      std::string told = "kravmsgs: " + c.told;
      if (c.told[0] == '@') told.replace(10, 1, dir.path().string());
      if (on_terminal) {
        // The terminal is given back, and the message stays on it, the
        // line of standard error below it.
        EXPECT_FALSE(screen.alternate_screen());
        const int message = row_of(screen, c.message);
        EXPECT_GT(message, 0) << screen.text();
        EXPECT_GT(row_of_wrapped(screen, told), message) << screen.text();
      } else {
        EXPECT_EQ(door.collected(shown_fd), c.message + "\n");
        EXPECT_EQ(door.collected(errors.read_end.get()), told + "\n");
      }
      EXPECT_EQ(door.collected(line.caller.get()), "") << "the caller got bytes";
      EXPECT_EQ(file_names(dir), file_names(before));
      EXPECT_TRUE(morvane::testing_support::folder_snapshot(dir) == before) << "a file was changed";
    }
  }
}

// A board that hands the caller over on standard input and output often
// gives the door the same terminal as standard error: a refused start-up
// then sends nothing there either, since the caller would see it.
TEST(KravmsgsStartupFailure, NothingReachesACallerOnStandardInputAndOutput) {
  morvane::testing::TempDir dir;
  TestBoard board;
  remote_caller(board);
  board.write(dir);
  PseudoTerminal caller_terminal(25, 80);
  if (!caller_terminal.ok()) GTEST_SKIP() << "no pseudo-terminal";
  const int fd = caller_terminal.terminal();
  ChildSetup setup =
      door_setup(dir, {"MORVANE_STDIO=1"}, {{0, fd}, {1, fd}, {2, fd}}, {"NOSUCH.CFG"});
  setup.controlling_terminal = 0;
  ChildProcess door(setup);
  ASSERT_TRUE(door.started());
  caller_terminal.close_terminal();
  door.collect(caller_terminal.controller());
  expect_exit(door.wait(kRunTimeoutMs), 16);
  EXPECT_EQ(door.collected(caller_terminal.controller()), "") << "the caller got bytes";
}

// ---------------------------------------------------------------------------
// A failure report ends the run: once the terminal is given back, the report
// stays in front of the sysop (or reaches standard output's log), and the log
// file has its entry.

TEST(KravmsgsFailureReport, ReportOutlivesTheLocalScreen) {
  for (const bool on_terminal : {true, false}) {
    SCOPED_TRACE(on_terminal ? "on a terminal" : "output to a pipe");
    morvane::testing::TempDir dir;
    TestBoard board;
    board.data.items.resize(149);  // PCBOARD.DAT ends one item short
    board.write(dir);
    PseudoTerminal sysop(25, 80);
    if (!sysop.ok()) GTEST_SKIP() << "no pseudo-terminal";
    Pipe output;
    Pipe errors;
    std::vector<std::pair<int, int>> descriptors = {{2, errors.write_end.get()}};
    if (on_terminal) {
      descriptors.push_back({0, sysop.terminal()});
      descriptors.push_back({1, sysop.terminal()});
    } else {
      descriptors.push_back({1, output.write_end.get()});
    }
    ChildSetup setup =
        door_setup(dir, {"TERM=xterm-256color"}, std::move(descriptors), {"KRAVMSGS.CFG"});
    if (on_terminal) setup.controlling_terminal = 0;
    ChildProcess door(setup);
    ASSERT_TRUE(door.started());
    sysop.close_terminal();
    output.write_end.reset();
    errors.write_end.reset();
    VtermScreen screen(25, 80);
    const int shown_fd = on_terminal ? sysop.controller() : output.read_end.get();
    door.collect(shown_fd, [&](std::string_view bytes) { screen.feed(bytes); });
    door.collect(errors.read_end.get());

    expect_exit(door.wait(kRunTimeoutMs), 0);
    for (const char* line : {"Error  62 in line  60044", "MV14: Error in PCBOARD.DAT file."}) {
      if (on_terminal) {
        EXPECT_FALSE(screen.alternate_screen());
        EXPECT_GT(row_of(screen, line), 0) << screen.text();
      } else {
        EXPECT_NE(door.collected(shown_fd).find(line), std::string::npos)
            << door.collected(shown_fd);
      }
    }
    const std::string log = dir.read("MORVANE.ERR");
    EXPECT_NE(log.find("MORVNE35 Sub Error  62 At Line  60044 ON "), std::string::npos) << log;
    EXPECT_EQ(
        door.collected(errors.read_end.get()),
        "kravmsgs: failure 62 in line 60044: " + dir.file("PCBOARD.DAT") + ": no more items\n");
  }
}

// ---------------------------------------------------------------------------
// --help and --version, for a person at a shell: the answer on standard
// output, exit code 0, nothing else written or started.

TEST(DoorPrograms, HelpAndVersionAreForAPerson) {
  struct Case {
    const char* program;
    const char* name;
    const char* door;  // its own name and version, and what it is
  };
  const Case programs[] = {{MORVANE_KRAVMSGS, "kravmsgs", "KravMsgs 1.0, the busy door: "},
                           {MORVANE_DEMO, "morvane-demo", "Morvane Demo 1.0, the example door: "}};
  for (const Case& c : programs) {
    const std::string door_name = std::string(c.door).substr(0, std::string(c.door).find(','));
    for (const auto& [word, expected] : std::vector<std::pair<std::string, std::string>>{
             {"--help", std::string("Usage: ") + c.name + " CONFIGFILE [WORD]...\n" + c.door},
             {"--version", std::string(c.name) + " 1.0 (" +
                               door_name.substr(0, door_name.rfind(' ')) + ", Morvane 3.6)\n"}}) {
      SCOPED_TRACE(std::string(c.name) + " " + word);
      morvane::testing::TempDir dir;
      Pipe output;
      Pipe errors;
      ChildProcess door(morvane::testing_support::door_setup(
          c.program, dir, {}, {{1, output.write_end.get()}, {2, errors.write_end.get()}}, {word}));
      ASSERT_TRUE(door.started());
      output.write_end.reset();
      errors.write_end.reset();
      door.collect(output.read_end.get());
      door.collect(errors.read_end.get());
      expect_exit(door.wait(kRunTimeoutMs), 0);
      const std::string& shown = door.collected(output.read_end.get());
      EXPECT_EQ(shown.substr(0, expected.size()), expected);
      EXPECT_EQ(door.collected(errors.read_end.get()), "");
      EXPECT_TRUE(file_names(dir).empty());
    }
  }
}

// Every setting of the README's table is in the --help of the program that
// reads it and in its man page: the flag's in kravchek's, the others in the
// door's; and every one is in the overview, morvane(7).
TEST(DoorPrograms, EverySettingIsInTheHelpAndTheManPage) {
  std::ifstream readme(MORVANE_SOURCE_DIR "/README.md");
  std::stringstream all;
  all << readme.rdbuf();
  const std::string text = all.str();
  const std::size_t start = text.find("\n### Settings\n");
  ASSERT_NE(start, std::string::npos);
  const std::string table = text.substr(start, text.find("\n### ", start + 1) - start);
  std::vector<std::string> settings;
  for (std::size_t at = table.find("\n| `MORVANE_"); at != std::string::npos;
       at = table.find("\n| `MORVANE_", at + 1)) {
    for (std::size_t name = table.find("MORVANE_", at); name < table.find('\n', at + 1);
         name = table.find("MORVANE_", name + 1)) {
      const std::size_t end =
          table.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", name);
      settings.push_back(table.substr(name, end - name));
    }
  }
  ASSERT_GT(settings.size(), 10u);
  auto help_of = [](const char* program) {
    morvane::testing::TempDir dir;
    Pipe output;
    ChildProcess run(morvane::testing_support::door_setup(
        program, dir, {}, {{1, output.write_end.get()}}, {"--help"}));
    output.write_end.reset();
    run.collect(output.read_end.get());
    expect_exit(run.wait(kRunTimeoutMs), 0);
    return run.collected(output.read_end.get());
  };
  auto man_page = [](const std::string& name) {
    std::ifstream page(std::string(MORVANE_SOURCE_DIR) + "/man/" + name);
    std::stringstream bytes;
    bytes << page.rdbuf();
    return bytes.str();
  };
  const std::string door_help = help_of(MORVANE_KRAVMSGS);
  const std::string flag_help = help_of(MORVANE_KRAVCHEK);
  const std::string door_page = man_page("kravmsgs.1");
  const std::string flag_page = man_page("kravchek.1");
  const std::string overview = man_page("morvane.7");
  for (const std::string& setting : settings) {
    SCOPED_TRACE(setting);
    const bool flag = setting.rfind("MORVANE_FLAG", 0) == 0;
    EXPECT_NE((flag ? flag_help : door_help).find(setting), std::string::npos);
    EXPECT_NE((flag ? flag_page : door_page).find(setting), std::string::npos);
    EXPECT_NE(overview.find(setting), std::string::npos);
  }
}

}  // namespace

namespace {

// The words a man page's roff lines say, as man shows them: .B and .I a
// word each, .BR .RB .IR .RI their words joined, quotes kept as blanks, a
// line ended by \c joined to the next.
std::string rendered(const std::vector<std::string>& lines) {
  std::string text;
  bool joined = false;
  for (std::string line : lines) {
    std::string words;
    const bool alternating = line.rfind(".BR ", 0) == 0 || line.rfind(".RB ", 0) == 0 ||
                             line.rfind(".IR ", 0) == 0 || line.rfind(".RI ", 0) == 0;
    line = line.substr(line.find(' ') + 1);
    const bool ends_joined = line.size() >= 2 && line.substr(line.size() - 2) == "\\c";
    if (ends_joined) line.resize(line.size() - 2);
    for (std::size_t at = 0; at < line.size();) {
      if (line[at] == '"') {
        const std::size_t end = line.find('"', at + 1);
        words += line.substr(at + 1, end - at - 1);
        at = end + 1;
      } else if (line[at] == ' ') {
        if (!alternating) words += ' ';
        ++at;
      } else if (line.compare(at, 2, "\\-") == 0) {
        words += '-';
        at += 2;
      } else {
        words += line[at++];
      }
    }
    text += (text.empty() || joined ? "" : " ") + words;
    joined = ends_joined;
  }
  return text;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Each program's man page gives, as its SYNOPSIS, the usage line its --help
// prints (the metavariables in italics there, in capitals here), and the
// --help | --version form.
TEST(DoorPrograms, EveryManPagesSynopsisIsItsHelpsUsage) {
  const std::pair<const char*, const char*> programs[] = {
      {MORVANE_KRAVMSGS, "kravmsgs"},         {MORVANE_KRAVCHEK, "kravchek"},
      {MORVANE_DROPFILE, "morvane-dropfile"}, {MORVANE_DEMO, "morvane-demo"},
      {MORVANE_WATCH, "morvane-watch"},       {MORVANE_BOARDGEN, "morvane-boardgen"},
  };
  for (const auto& [program, name] : programs) {
    SCOPED_TRACE(name);
    morvane::testing::TempDir dir;
    Pipe output;
    ChildProcess run(morvane::testing_support::door_setup(
        program, dir, {}, {{1, output.write_end.get()}}, {"--help"}));
    output.write_end.reset();
    run.collect(output.read_end.get());
    expect_exit(run.wait(kRunTimeoutMs), 0);
    const std::string help = run.collected(output.read_end.get());
    const std::string usage = help.substr(0, help.find('\n'));
    ASSERT_EQ(usage.rfind("Usage: ", 0), 0u) << help;

    std::ifstream page(std::string(MORVANE_SOURCE_DIR) + "/man/" + name + ".1");
    std::vector<std::vector<std::string>> forms(1);
    bool synopsis = false;
    for (std::string line; std::getline(page, line);) {
      if (line.rfind(".SH", 0) == 0) synopsis = line == ".SH SYNOPSIS";
      if (!synopsis || line.rfind(".SH", 0) == 0) continue;
      if (line == ".br") {
        forms.emplace_back();
      } else {
        forms.back().push_back(line);
      }
    }
    ASSERT_EQ(forms.size(), 2u) << "a synopsis of two forms";
    EXPECT_EQ(lower(rendered(forms[0])), lower(usage.substr(7)));
    EXPECT_EQ(rendered(forms[1]), std::string(name) + " --help | --version");
  }
}

}  // namespace
