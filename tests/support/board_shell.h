// A command run the way a board runs its door command, in end-to-end tests
// of the board recipes and the README's examples: the caller on one of the
// lines a board hands over, the built programs first on the PATH; the caller
// typing and hanging up as that board's caller does, the caller's terminal
// answering what the door asks it; and afterwards the exit status, what
// reached standard error, what the caller's terminal shows (rendered by
// libvterm), and whether any process of the run is left.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/vterm_screen.h"

namespace morvane::testing_support {

// How the board has the caller.
enum class CallerLine {
  kSocket,            // a connected socket, as descriptor kCallerDescriptor
  kSerialDescriptor,  // a pseudo-terminal in raw mode, the modem, as kCallerDescriptor
  kSerialDevice,      // the same, opened by its name: "{device}" in the command or settings
  kStdio,             // a pseudo-terminal as standard input and output
  kSocketOnStdio,     // a TCP connection as standard input, output and error, as
                      // xinetd (or socat's EXEC) starts a service
  kLocal,             // the sysop's terminal as standard input and output
};

inline constexpr int kCallerDescriptor = 5;

struct BoardCommand {
  std::string command;                 // run by /bin/sh -c, unless `arguments` are given
  std::vector<std::string> arguments;  // the program and its words, run as they are
  std::string directory;               // where it starts; empty: the test's folder
  std::vector<std::string> settings;   // added to the environment ("{device}" replaced)
  std::string programs;                // the folder put first on the PATH
  CallerLine line = CallerLine::kStdio;
  // kStdio: the pseudo-terminal is the run's controlling terminal (it leads
  // its session there), so that the board's closing it sends it SIGHUP.
  bool controlling_terminal = false;
  // The caller's terminal, which answers what the door asks it (where its
  // cursor is) as libvterm does, in this encoding and size.
  VtermScreen::Encoding caller_encoding = VtermScreen::Encoding::Cp437;
  int rows = 25;  // the pseudo-terminal's and the caller's screen's; 80 columns
  // Must come true on the caller's screen while the command runs, if given.
  std::function<bool(const VtermScreen&)> while_running;
};

struct BoardRun {
  bool skipped = false;  // no pseudo-terminal or socket to be had here
  std::optional<ExitStatus> status;
  std::string wire;    // every byte the caller received
  std::string errors;  // standard error; nothing for kSocketOnStdio, where it is the caller's
  // The caller's screen: the wire, or over a socket the telnet data of it.
  std::unique_ptr<VtermScreen> caller;
  bool seen_while_running = true;
};

// One command started as a board starts it, for a test to drive.
class BoardLaunch {
 public:
  explicit BoardLaunch(const BoardCommand& command);
  bool skipped() const { return skipped_; }
  ChildProcess& process() { return *child_; }

  // The caller's screen now (over a socket, the telnet data of the wire).
  const VtermScreen& caller() const { return *screen_; }
  const std::string& wire() const;
  // Reads until the caller's screen shows `text`; false after the time-out.
  bool caller_sees(const std::string& text);
  void caller_types(std::string_view keys);
  // The board hangs up: its side of the caller's line is closed (the
  // pseudo-terminal's controller, the socket), its descriptor number kept
  // taken so that the reads of the run go on.
  void hang_up();
  // Waits for the end and collects what it left.
  BoardRun finish();

 private:
  // The caller's terminal takes what came on the wire (over a socket, the
  // telnet data of it) and answers.
  void caller_receives(std::string_view bytes);

  BoardCommand command_;
  bool skipped_ = false;
  bool on_socket_ = false;
  tools::PseudoTerminal terminal_{command_.rows, 80};
  SocketPair local_socket_;
  platform::UniqueDescriptor tcp_caller_;
  platform::UniqueDescriptor tcp_door_;
  Pipe errors_;
  int caller_fd_ = -1;
  std::unique_ptr<ChildProcess> child_;
  std::unique_ptr<VtermScreen> screen_;  // the caller's terminal, fed as bytes come
  std::size_t telnet_data_fed_ = 0;      // over a socket: how much of the wire's data
};

BoardRun run_as_board(const BoardCommand& command);

// The processes of the session `leader` leads, itself included, that are
// still there (not yet reaped ones too).
std::vector<int> processes_of_session(int leader);

}  // namespace morvane::testing_support
