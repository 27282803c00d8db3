// Running a command as a board does; see the header.
#include "morvane/tests/support/board_shell.h"

#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "morvane/tests/support/door_run.h"
#include "morvane/tools/pseudo_terminal.h"

namespace testing_support {

namespace {

// Each search resumes where the last replacement began, so every mark goes: with /dev/pts/4, "cat
// <{device} >{device}" becomes "cat </dev/pts/4 >/dev/pts/4". A text without the mark comes back
// unchanged.
std::string with_device(std::string text, const std::string& device) {
  const std::string mark = "{device}";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), device);
  return text;
}

}  // namespace

// The order matters: the line is opened, the child started, the test's copies of the child's ends
// closed, the collectors registered, and only then does anything wait.
BoardRun run_as_board(const BoardCommand& c) {
  BoardRun run;
  tools::PseudoTerminal terminal(25, 80);  // the modem, the board's pseudo-terminal or the sysop's
  SocketPair local_socket;
  platform::UniqueDescriptor tcp_caller;
  platform::UniqueDescriptor tcp_door;
  if (c.line == CallerLine::kSocketOnStdio) {
    auto [caller, door] = tcp_pair();
    tcp_caller.reset(caller);
    tcp_door.reset(door);
  }
  const bool on_socket = c.line == CallerLine::kSocket || c.line == CallerLine::kSocketOnStdio;
  const int caller_fd = c.line == CallerLine::kSocket          ? local_socket.caller.get()
                        : c.line == CallerLine::kSocketOnStdio ? tcp_caller.get()
                                                               : terminal.controller();
  // The pseudo-terminal is opened whatever the line, so a machine that has none skips the socket
  // runs too.
  if (!terminal.ok() || caller_fd < 0) {
    run.skipped = true;
    return run;
  }
  const bool serial =
      c.line == CallerLine::kSerialDescriptor || c.line == CallerLine::kSerialDevice;
  // A modem line passes bytes as they are; without raw mode the terminal layer would echo input,
  // hold it until a line end and turn each newline sent into CR LF.
  if (serial) {
    termios raw{};
    if (::tcgetattr(terminal.terminal(), &raw) == 0) {
      ::cfmakeraw(&raw);
      ::tcsetattr(terminal.terminal(), TCSANOW, &raw);
    }
  }
  const std::string device = ::ttyname(terminal.terminal());

  std::vector<std::string> environment = door_environment({programs_first_path(c.programs)});
  for (const std::string& setting : c.settings) environment.push_back(with_device(setting, device));

  Pipe errors;
  ChildSetup setup;
  setup.arguments = {"/bin/sh", "-c", with_device(c.command, device)};
  setup.environment = environment;
  setup.directory = c.directory;
  setup.descriptors = {{2, errors.write_end.get()}};
  switch (c.line) {
    case CallerLine::kSocket:
      setup.descriptors.push_back({kCallerDescriptor, local_socket.door.get()});
      break;
    case CallerLine::kSerialDescriptor:
      setup.descriptors.push_back({kCallerDescriptor, terminal.terminal()});
      break;
    case CallerLine::kSerialDevice: break;
    case CallerLine::kSocketOnStdio:
      // This replaces the list instead of adding to it, so the error pipe is not handed down and
      // descriptor 2 reaches the caller with the rest.
      setup.descriptors = {{0, tcp_door.get()}, {1, tcp_door.get()}, {2, tcp_door.get()}};
      break;
    case CallerLine::kStdio:
    case CallerLine::kLocal:
      setup.descriptors.push_back({0, terminal.terminal()});
      setup.descriptors.push_back({1, terminal.terminal()});
      // The 0 is a number in the child, valid because the terminal is put there before it is made
      // the controlling one.
      if (c.line == CallerLine::kLocal) setup.controlling_terminal = 0;
      break;
  }
  ChildProcess child(setup);
  if (!child.started()) return run;
  errors.write_end.reset();
  local_socket.door.reset();
  tcp_door.reset();
  // The door opens the device by its name: the test's side of the terminal
  // stays open until the door has it, or it would hang up.
  if (c.line != CallerLine::kSerialDevice) terminal.close_terminal();

  run.caller = std::make_unique<VtermScreen>(25, 80, c.caller_encoding);
  VtermScreen& screen = *run.caller;
  // Over a socket the bytes still hold telnet commands, so the screen stays blank until these are
  // split off the whole wire at the end.
  child.collect(caller_fd, [&](std::string_view bytes) {
    if (!on_socket) screen.feed(bytes);
  });
  if (c.line != CallerLine::kSocketOnStdio) child.collect(errors.read_end.get());
  if (c.line == CallerLine::kSerialDevice) {
    // The first byte from the door shows that it has the device open, so the test's side can go.
    child.read_until([&] { return !child.collected(caller_fd).empty(); }, kRunTimeoutMs);
    terminal.close_terminal();
  }
  if (c.while_running)
    run.seen_while_running =
        child.read_until([&] { return c.while_running(screen); }, kRunTimeoutMs);
  // After a time-out the status is empty, but the wire and errors read so far are still kept.
  run.status = child.wait(kRunTimeoutMs);
  run.wire = child.collected(caller_fd);
  if (c.line != CallerLine::kSocketOnStdio) run.errors = child.collected(errors.read_end.get());
  if (on_socket) screen.feed(telnet_data_and_commands(run.wire).first);
  return run;
}

}  // namespace testing_support
