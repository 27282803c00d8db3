// A shell command run the way a board runs its door command, in end-to-end
// tests of the board recipes and the README's examples: the caller on one of
// the lines a board hands over, the built programs first on the PATH, and
// afterwards the exit status, what reached standard error, and what the
// caller's terminal shows (rendered by libvterm).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvane/tests/support/child_process.h"
#include "morvane/tests/support/vterm_screen.h"

namespace testing_support {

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
  std::string command;                // run by /bin/sh -c
  std::string directory;              // where it starts; empty: the test's folder
  std::vector<std::string> settings;  // added to the environment ("{device}" replaced)
  std::string programs;               // the folder put first on the PATH
  CallerLine line = CallerLine::kStdio;
  VtermScreen::Encoding caller_encoding = VtermScreen::Encoding::Cp437;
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

BoardRun run_as_board(const BoardCommand& command);

}  // namespace testing_support
