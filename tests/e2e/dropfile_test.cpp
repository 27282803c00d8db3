// The board adapter, morvane-dropfile, as a board without PCBOARD.SYS runs
// it: the README's door command (the adapter's export lines taken by the
// shell, then the busy door in the door's folder) over a socket, a serial
// line, standard input and output and for a local caller, with the DOOR32.SYS
// and DOOR.SYS that board families write; the caller's screen rendered by the
// terminal emulator, the node's files afterwards. And the drop files and
// command lines it refuses, each with its message and nothing written.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "tests/support/board_drop_files.h"
#include "tests/support/board_shell.h"
#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/test_board.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing::TempDir;
using morvane::testing_support::changed;
using morvane::testing_support::ChildProcess;
using morvane::testing_support::ChildSetup;
using morvane::testing_support::door32_sys_lines;
using morvane::testing_support::door_sys_lines;
using morvane::testing_support::first;
using morvane::testing_support::kDoorSysPassword;
using morvane::testing_support::kNotice;
using morvane::testing_support::kRunTimeoutMs;
using morvane::testing_support::Pipe;
using morvane::testing_support::row_of;
using morvane::testing_support::text_file;
using morvane::testing_support::VtermScreen;

using Lines = std::vector<std::string>;

// The board's door command of the README, with `options` for the adapter
// written in at its OPTIONS.
std::string door_command(const std::string& options) {
  std::string command = morvane::testing_support::readme_block(
      MORVANE_SOURCE_DIR, "### Boards that write DOOR32.SYS or DOOR.SYS");
  const std::string mark = "$OPTIONS";
  const std::size_t at = command.find(mark);
  EXPECT_NE(at, std::string::npos) << command;
  if (at != std::string::npos) command.replace(at, mark.size(), options);
  return command;
}

// The folder of the built programs (under memcheck, of their wrappers).
const std::string kPrograms = std::filesystem::path(MORVANE_DROPFILE).parent_path().string();

// The environment of the adapter: the built programs on the PATH.
std::vector<std::string> board_environment() {
  return morvane::testing_support::door_environment(
      {morvane::testing_support::programs_first_path(kPrograms)});
}

using Line = morvane::testing_support::CallerLine;

struct BoardCase {
  const char* title;
  std::string file_name;  // as the board names its drop file
  std::string drop_file;
  std::string options;  // for the adapter
  Line line;
  std::string com_setting;  // Line::kSerialDevice: the setting naming the pseudo-terminal
  bool telnet;              // the door speaks telnet on the line
  std::string first_name;   // as the closing line shows it
  std::string board_name;   // as the return line shows it
  char comm_port;           // the COM port PCBOARD.SYS names
  // What the adapter says on standard error; "{dropfile}" is the drop file's path.
  std::string errors = "";
};

void run_board_case(const BoardCase& c) {
  SCOPED_TRACE(c.title);
  morvane::testing::TempDir board;
  board.write(c.file_name, c.drop_file);
  const std::string node = board.file("node1");
  std::filesystem::create_directory(node);
  std::filesystem::create_directory(board.file("doors"));

  // The board's configuration names the drop file in capitals, whatever the
  // case it is written in.
  std::string given_name = c.file_name;
  for (char& letter : given_name) letter = static_cast<char>(std::toupper(letter));
  morvane::testing_support::BoardCommand command;
  command.command = door_command(c.options);
  command.settings = {"DROPFILE=" + board.file(given_name), "NODEDIR=" + node,
                      "DOORDIR=" + board.file("doors")};
  if (c.line == Line::kSerialDevice) command.settings.push_back(c.com_setting + "={device}");
  if (c.line == Line::kLocal) {
    command.settings.push_back("TERM=xterm-256color");
    command.caller_encoding = VtermScreen::Encoding::Utf8;
    // The sysop's terminal shows the local screen while the door runs.
    command.while_running = [](const VtermScreen& screen) {
      return screen.alternate_screen() && row_of(screen, kNotice) > 0;
    };
  }
  command.programs = kPrograms;
  command.line = c.line;
  morvane::testing_support::BoardRun run = morvane::testing_support::run_as_board(command);
  if (run.skipped) GTEST_SKIP() << "no pseudo-terminal";

  morvane::testing_support::expect_exit(run.status, 0);
  EXPECT_TRUE(run.seen_while_running) << run.caller->text();
  std::string errors = c.errors;
  const std::string mark = "{dropfile}";
  if (const std::size_t at = errors.find(mark); at != std::string::npos)
    errors.replace(at, mark.size(), board.file(given_name));
  EXPECT_EQ(run.errors, errors);
  if (c.line != Line::kLocal) {
    if (c.line == Line::kSocket) {
      EXPECT_EQ(run.wire.find('\xFF') != std::string::npos, c.telnet) << "telnet commands";
    }
    morvane::testing_support::expect_notice_and_farewell(*run.caller, c.first_name, c.board_name);
  }

  // The node's folder: the four files, PCBOARD.SYS as the door wrote it back,
  // no password anywhere, nothing else; nothing in the door's folder.
  std::map<std::string, std::string> files = morvane::testing_support::folder_snapshot(board);
  files.erase(c.file_name);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) {
    names.push_back(name);
    EXPECT_EQ(bytes.find(kDoorSysPassword), std::string::npos) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"node1/MORVANE.CFG", "node1/PCBOARD.DAT",
                                             "node1/PCBOARD.SYS", "node1/USERS"}));
  const std::string pcboard_sys = files["node1/PCBOARD.SYS"];
  ASSERT_EQ(pcboard_sys.size(), 128u);
  EXPECT_EQ(pcboard_sys.substr(25, 15), c.first_name + std::string(15 - c.first_name.size(), ' '));
  EXPECT_EQ(pcboard_sys[125], c.comm_port);
  EXPECT_EQ(pcboard_sys.substr(18, 5) == "Local", c.line == Line::kLocal);
}

TEST(DropfileThenDoor, CallerOnASocket) {
  const BoardCase cases[] = {
      {"DOOR32.SYS, CR LF: telnet on the socket", "DOOR32.SYS", text_file(door32_sys_lines()), "",
       Line::kSocket, "", true, "Mary", "Example Board 2.1", '1'},
      {"door32.sys, LF, the board has taken care of telnet", "door32.sys",
       text_file(changed(door32_sys_lines(), {{6, "bob"}, {3, "0"}}), "\n"),
       "--telnet=0 --board='The Night Owl'", Line::kSocket, "", false, "bob", "The Night Owl", '1'},
  };
  for (const BoardCase& c : cases) run_board_case(c);
}

TEST(DropfileThenDoor, CallerOnASerialLine) {
  const BoardCase cases[] = {
      {"DOOR32.SYS serial: the descriptor the board passes", "DOOR32.SYS",
       text_file(changed(door32_sys_lines(), {{1, "1"}, {3, "19200"}})), "",
       Line::kSerialDescriptor, "", false, "Mary", "Example Board 2.1", '1'},
      {"DOOR.SYS of 52 lines on COM1", "DOOR.SYS", text_file(door_sys_lines()), "",
       Line::kSerialDevice, "MORVANE_COM1", false, "JOHN", "the board", '1'},
      {"door.sys of 31 lines, LF, on COM2", "door.sys",
       text_file(changed(first(door_sys_lines(), 31), {{1, "COM2:"}, {2, "2400"}}), "\n"), "",
       Line::kSerialDevice, "MORVANE_COM2", false, "JOHN", "the board", '2'},
  };
  for (const BoardCase& c : cases) run_board_case(c);
}

// A board that runs the door on a pseudo-terminal writes DOOR.SYS on COM1,
// or DOOR32.SYS with comm type 0, local, for the caller there: with --stdio
// the caller is remote on standard input and output either way, and the
// adapter says so.
TEST(DropfileThenDoor, CallerOnTheBoardsPseudoTerminal) {
  const std::string told = "morvane-dropfile: ";
  const BoardCase cases[] = {
      {"DOOR.SYS on COM1", "DOOR.SYS", text_file(door_sys_lines()), "--stdio", Line::kStdio, "",
       false, "JOHN", "the board", '1',
       told + "{dropfile}: COM1: names a serial port; with --stdio the caller is on standard "
              "input and output instead\n"},
      {"DOOR32.SYS comm type 0", "door32.sys",
       text_file(changed(door32_sys_lines(), {{1, "0"}, {3, "0"}})), "--stdio", Line::kStdio, "",
       false, "Mary", "Example Board 2.1", '1',
       told + "{dropfile}: comm type 0 says the caller is local; with --stdio the caller is "
              "taken as a remote caller on standard input and output\n"},
  };
  for (const BoardCase& c : cases) run_board_case(c);
}

TEST(DropfileThenDoor, LocalCaller) {
  const BoardCase cases[] = {
      {"DOOR32.SYS comm type 0", "DOOR32.SYS",
       text_file(changed(door32_sys_lines(), {{1, "0"}, {3, "0"}})), "", Line::kLocal, "", false,
       "Mary", "Example Board 2.1", '0'},
      {"door.sys COM0:", "door.sys", text_file(changed(door_sys_lines(), {{1, "COM0:"}}), "\n"), "",
       Line::kLocal, "", false, "JOHN", "the board", '0'},
  };
  for (const BoardCase& c : cases) run_board_case(c);
}

// A drop file the adapter refuses leaves the node's folder as the caller
// before left it: the README's door command then stops, and no door runs
// for this caller on that caller's files.
TEST(DropfileThenDoor, RefusedDropFileRunsNoDoor) {
  morvane::testing::TempDir board;
  board.write("DOOR32.SYS", text_file(door32_sys_lines()));
  std::filesystem::create_directory(board.file("node1"));
  morvane::testing_support::BoardCommand earlier;
  earlier.command = door_command("");
  earlier.settings = {"DROPFILE=" + board.file("DOOR32.SYS"), "NODEDIR=" + board.file("node1"),
                      "DOORDIR=" + board.file("node1")};
  earlier.programs = kPrograms;
  earlier.line = Line::kSocket;
  morvane::testing_support::BoardRun run = morvane::testing_support::run_as_board(earlier);
  if (run.skipped) GTEST_SKIP() << "no socket";
  morvane::testing_support::expect_exit(run.status, 0);

  board.write("DOOR32.SYS", "Hello\r\n");
  const auto before = morvane::testing_support::folder_snapshot(board);
  run = morvane::testing_support::run_as_board(earlier);
  ASSERT_TRUE(run.status.has_value());
  EXPECT_TRUE(run.status->exited && run.status->code == 2) << describe(*run.status);
  EXPECT_EQ(run.wire, "") << "a door ran";
  EXPECT_TRUE(morvane::testing_support::folder_snapshot(board) == before) << "a file was written";
  EXPECT_NE(run.errors.find("morvane-dropfile: "), std::string::npos) << run.errors;
}

// One run of the adapter in `board`, as "morvane-dropfile <arguments>".
struct AdapterRun {
  std::optional<morvane::testing_support::ExitStatus> status;
  std::string output;
  std::string errors;
  long peak_memory_kb = -1;  // when measured
};

AdapterRun run_adapter(const morvane::testing::TempDir& board,
                       const std::vector<std::string>& arguments, bool measured = false,
                       const std::vector<std::pair<int, int>>& descriptors = {}) {
  Pipe output;
  Pipe errors;
  Pipe peak;
  ChildSetup setup;
  setup.arguments = {MORVANE_DROPFILE};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  setup.environment = board_environment();
  setup.directory = board.path().string();
  setup.descriptors = {{1, output.write_end.get()}, {2, errors.write_end.get()}};
  setup.descriptors.insert(setup.descriptors.end(), descriptors.begin(), descriptors.end());
  if (measured)
    morvane::testing_support::measure_peak_memory(setup, MORVANE_PEAK_MEMORY, peak.write_end.get());
  ChildProcess adapter(setup);
  output.write_end.reset();
  errors.write_end.reset();
  peak.write_end.reset();
  adapter.collect(output.read_end.get());
  adapter.collect(errors.read_end.get());
  if (measured) adapter.collect(peak.read_end.get());
  AdapterRun run;
  run.status = adapter.wait(kRunTimeoutMs);
  run.output = adapter.collected(output.read_end.get());
  run.errors = adapter.collected(errors.read_end.get());
  if (measured)
    run.peak_memory_kb =
        morvane::testing_support::peak_memory_kb(adapter.collected(peak.read_end.get()));
  return run;
}

// The adapter refuses its run in `board`, whose node1 holds the files of the
// caller before: `message` on standard error, exit code 2, nothing on
// standard output, and every file as it was.
void expect_refused(const morvane::testing::TempDir& board,
                    const std::vector<std::string>& arguments, const std::string& message,
                    const std::vector<std::pair<int, int>>& descriptors = {}) {
  for (const char* name :
       {"node1/MORVANE.CFG", "node1/PCBOARD.SYS", "node1/PCBOARD.DAT", "node1/USERS"})
    board.write(name, std::string("the caller before's ") + name);
  const auto before = morvane::testing_support::folder_snapshot(board);
  AdapterRun run = run_adapter(board, arguments, false, descriptors);
  morvane::testing_support::expect_exit(run.status, 2);
  EXPECT_EQ(run.errors, "morvane-dropfile: " + message + "\n");
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(morvane::testing_support::folder_snapshot(board) == before) << "a file was written";
}

// Drop files that are no DOOR32.SYS or DOOR.SYS a door can run from: each is
// refused with the file, the line and what is wrong, exit code 2, nothing on
// standard output and the node's folder as it was.
TEST(DropfileRefuses, MalformedDropFiles) {
  struct Case {
    const char* title;
    std::string file_name;
    std::string bytes;
    std::string message;
  };
  const Lines door32 = door32_sys_lines();
  const Lines door_sys = door_sys_lines();
  const Case cases[] = {
      {"empty", "DOOR32.SYS", "", "DOOR32.SYS: empty"},
      {"over 64 KB", "DOOR32.SYS", text_file(door32) + std::string(64 * 1024, '\n'),
       "DOOR32.SYS: over 64 KB: no drop file"},
      {"neither kind", "DOOR.SYS", "Hello\r\n",
       "DOOR.SYS line 1: \"Hello\" is neither a "
       "DOOR32.SYS comm type (0, 1, 2) nor a DOOR.SYS port (COM0:, COM1:, ...)"},
      {"DOOR32.SYS of 7 lines", "DOOR32.SYS", text_file(first(door32, 7)),
       "DOOR32.SYS line 8: missing (a DOOR32.SYS has 11 lines)"},
      {"DOOR.SYS of 30 lines", "DOOR.SYS", text_file(first(door_sys, 30)),
       "DOOR.SYS line 31: missing (a DOOR.SYS has 31 or 52 lines)"},
      {"comm type 3", "DOOR32.SYS", text_file(changed(door32, {{1, "3"}})),
       "DOOR32.SYS line 1: comm type 3 is not from 0 to 2"},
      {"a record number that is no number", "DOOR32.SYS",
       text_file(changed(door32, {{5, "seven"}})),
       "DOOR32.SYS line 5: user record number \"seven\" is not a number"},
      {"record number 0", "door.sys", text_file(changed(door_sys, {{26, "0"}})),
       "door.sys line 26: user record number 0 is not from 1 to 32767"},
      {"a negative record number", "DOOR.SYS", text_file(changed(door_sys, {{26, "-3"}})),
       "DOOR.SYS line 26: user record number -3 is not from 1 to 32767"},
      {"an absurd record number", "DOOR32.SYS", text_file(changed(door32, {{5, "4000000000"}})),
       "DOOR32.SYS line 5: user record number \"4000000000\" is not a number"},
      {"a record number beyond 16 bits", "DOOR32.SYS", text_file(changed(door32, {{5, "40000"}})),
       "DOOR32.SYS line 5: user record number 40000 is not from 1 to 32767"},
      {"a name with an escape sequence", "DOOR32.SYS",
       text_file(changed(door32, {{6, "Mary\x1b[2J Smith"}})),
       "DOOR32.SYS line 6: real name holds a control character"},
      {"a name with a lone CR", "DOOR.SYS", text_file(changed(door_sys, {{10, "JOHN\rQ"}})),
       "DOOR.SYS line 10: full name holds a control character"},
      {"node 0", "DOOR32.SYS", text_file(changed(door32, {{11, "0"}})),
       "DOOR32.SYS line 11: node number 0 is not from 1 to 255"},
      {"emulation 9", "DOOR32.SYS", text_file(changed(door32, {{10, "9"}})),
       "DOOR32.SYS line 10: emulation 9 is not from 0 to 4"},
      {"graphics XX", "DOOR.SYS", text_file(changed(door_sys, {{20, "XX"}})),
       "DOOR.SYS line 20: graphics \"XX\" is not GR, NG, 7E or RIP"},
      {"a display switch of maybe", "DOOR.SYS", text_file(changed(door_sys, {{6, "maybe"}})),
       "DOOR.SYS line 6: screen display \"maybe\" is not Y or N"},
      {"a date that is none", "DOOR.SYS", text_file(changed(door_sys, {{17, "13/45/90"}})),
       "DOOR.SYS line 17: last date called \"13/45/90\" is not MM/DD/YY"},
      {"no name at all", "DOOR32.SYS", text_file(changed(door32, {{6, ""}, {7, " "}})),
       "DOOR32.SYS line 6: no name, and no alias on line 7"},
      {"a serial caller at 115200 bps", "DOOR.SYS", text_file(changed(door_sys, {{2, "115200"}})),
       "DOOR.SYS line 2: a serial caller needs a speed from 1 to 99999 (PCBOARD.SYS holds five "
       "digits), not 115200"},
      // A line is quoted in part, escaped: no whole line of another file
      // (a password hash), no control byte, and a NUL shown, not a cut.
      {"a password file's line", "DOOR32.SYS",
       "root:$6$Zq8vLmNpQrStUvWx$Yz0123456789abcdefghijklmnopqrstuvwxyz:19000:0:99999:7:::\n",
       "DOOR32.SYS line 1: \"root:$6$Zq8vLmNpQrStUvWx$Yz0123456789abc\"... is neither a "
       "DOOR32.SYS comm type (0, 1, 2) nor a DOOR.SYS port (COM0:, COM1:, ...)"},
      {"a first line of 64 KB", "DOOR32.SYS", std::string(64 * 1024 - 2, 'x') + "\r\n",
       "DOOR32.SYS line 1: \"" + std::string(40, 'x') +
           "\"... is neither a DOOR32.SYS comm type (0, 1, 2) nor a DOOR.SYS port (COM0:, COM1:, "
           "...)"},
      {"escape sequences and quotes", "DOOR.SYS", "\x1b]2;x\x07\"\\\xff\r\n",
       "DOOR.SYS line 1: \"\\x1b]2;x\\x07\\\"\\\\\\xff\" is neither a DOOR32.SYS comm type (0, 1, "
       "2) nor a DOOR.SYS port (COM0:, COM1:, ...)"},
      {"a NUL in a number", "DOOR32.SYS",
       text_file(changed(door32, {{5, std::string("12\0"
                                                  "34",
                                                  5)}})),
       "DOOR32.SYS line 5: user record number \"12\\x0034\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing::TempDir board;
    board.write(c.file_name, c.bytes);
    expect_refused(board, {c.file_name, "node1"}, c.message);
  }
}

// A drop file whose transport contradicts what the board hands the adapter:
// a local or serial caller while the comm handle or standard input is a
// socket (a board that runs doors on the caller's pseudo-terminal wrote
// comm type 0 and its socket's descriptor, and the door took the caller's
// keys for the sysop's), and, with --socket as the socket recipes give it,
// a drop file that names no socket the board passed. Each is refused with
// the file, the line, what contradicts what and the recipe that fits, exit
// code 2, and nothing written.
TEST(DropfileRefuses, TransportsThatContradictTheHandOver) {
  auto [caller, socket] = morvane::testing_support::tcp_pair();
  const morvane::platform::UniqueDescriptor caller_end(caller), socket_end(socket);
  const std::string for_a_socket =
      "a board that hands the door the caller's socket writes comm type 2 and its descriptor "
      "(telnet-socket.sh)";
  const std::string for_a_pseudo_terminal =
      "a board that runs doors on the caller's pseudo-terminal needs --stdio (pty-node.sh or "
      "stdio.sh)";
  const std::string for_standard_input =
      "a board that runs doors with the caller on standard input and output needs --stdio "
      "(stdio.sh or xinetd.sh)";
  struct Case {
    const char* title;
    std::string file_name;
    Lines lines;
    std::vector<std::string> options;
    std::vector<std::pair<int, int>> descriptors;
    std::string message;
  };
  const Lines door32 = door32_sys_lines();  // comm type 2, handle 5
  const Lines door_sys = door_sys_lines();  // COM1:
  const Case cases[] = {
      {"local, the comm handle a socket",
       "DOOR32.SYS",
       changed(door32, {{1, "0"}}),
       {},
       {{5, socket}},
       "DOOR32.SYS line 1: comm type 0 says the caller is local, but descriptor 5 is a socket, a "
       "caller's connection: refused; " +
           for_a_socket + "; " + for_a_pseudo_terminal},
      {"local, standard input a socket",
       "DOOR.SYS",
       changed(door_sys, {{1, "COM0:"}}),
       {},
       {{0, socket}},
       "DOOR.SYS line 1: COM0: says the caller is local, but standard input is a socket, a "
       "caller's connection: refused; " +
           for_standard_input},
      {"a COM port, standard input a socket",
       "door.sys",
       door_sys,
       {},
       {{0, socket}},
       "door.sys line 1: COM1: names a serial port, but standard input is a socket, a caller's "
       "connection: refused; " +
           for_standard_input},
      {"a serial line on a socket",
       "DOOR32.SYS",
       changed(door32, {{1, "1"}}),
       {},
       {{5, socket}},
       "DOOR32.SYS line 1: comm type 1 names the caller's serial line on descriptor 5, but "
       "descriptor 5 is a socket, a caller's connection: refused; " +
           for_a_socket},
      {"--socket, a local caller",
       "DOOR32.SYS",
       changed(door32, {{1, "0"}}),
       {"--socket"},
       {{5, socket}},
       "DOOR32.SYS line 1: comm type 0 says the caller is local, but this recipe takes the "
       "caller's socket from the drop file (DOOR32.SYS comm type 2): refused; " +
           for_a_pseudo_terminal},
      {"--socket, a COM port",
       "DOOR.SYS",
       door_sys,
       {"--socket"},
       {{5, socket}},
       "DOOR.SYS line 1: COM1: names a serial port, but this recipe takes the caller's socket "
       "from the drop file (DOOR32.SYS comm type 2): refused; " +
           for_a_pseudo_terminal},
      {"--socket, no socket passed",
       "DOOR32.SYS",
       door32,
       {"--socket"},
       {},
       "DOOR32.SYS line 1: comm type 2 names the caller's socket 5, but descriptor 5 is not open "
       "here: refused; the board must pass the socket on as that descriptor; " +
           for_a_pseudo_terminal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing::TempDir board;
    board.write(c.file_name, text_file(c.lines));
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {c.file_name, "node1"});
    expect_refused(board, arguments, c.message, c.descriptors);
  }
  // Where the socket is the caller's, as the drop file says, it is taken.
  morvane::testing::TempDir board;
  board.write("DOOR32.SYS", text_file(door32));
  std::filesystem::create_directory(board.file("node1"));
  AdapterRun run = run_adapter(board, {"--socket", "DOOR32.SYS", "node1"}, false, {{5, socket}});
  morvane::testing_support::expect_exit(run.status, 0);
  EXPECT_NE(run.output.find("export MORVANE_SOCKET='5'"), std::string::npos) << run.output;
}

TEST(DropfileRefuses, BadCommandLines) {
  struct Case {
    const char* title;
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {"no node folder",
       {"DOOR32.SYS"},
       "usage: morvane-dropfile [OPTION]... DROPFILE NODEDIR [CONFIG] (see --help)"},
      {"a node folder that is not there",
       {"DOOR32.SYS", "node9"},
       "node9: No such file or directory"},
      {"a drop file that is not there",
       {"DOOR.SYS", "node1"},
       "DOOR.SYS: No such file or directory"},
      {"CONFIG in another folder",
       {"DOOR32.SYS", "node1", "../KRAV.CFG"},
       "CONFIG ../KRAV.CFG: must be a file name in NODEDIR"},
      {"CONFIG naming a board file",
       {"DOOR32.SYS", "node1", "pcboard.sys"},
       "CONFIG pcboard.sys: that is a board file of NODEDIR"},
      {"an unknown option",
       {"--telnet=yes", "DOOR32.SYS", "node1"},
       "unknown option --telnet=yes (see --help)"},
      {"a board name with a control character",
       {"--board=A\tB", "DOOR32.SYS", "node1"},
       "--board: the name holds a control character"},
      {"a socket and standard input and output",
       {"--socket", "--stdio", "DOOR32.SYS", "node1"},
       "--socket and --stdio: the caller is on one or the other (see --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::testing::TempDir board;
    board.write("DOOR32.SYS", text_file(door32_sys_lines()));
    expect_refused(board, c.arguments, c.message);
  }

  // PCBOARD.DAT names the folder's USERS file in an item that ends at a comma.
  morvane::testing::TempDir board;
  board.write("DOOR32.SYS", text_file(door32_sys_lines()));
  std::filesystem::create_directory(board.file("node,1"));
  AdapterRun run = run_adapter(board, {"DOOR32.SYS", "node,1"});
  morvane::testing_support::expect_exit(run.status, 2);
  EXPECT_EQ(run.errors, "morvane-dropfile: " + board.file("node,1") +
                            ": its path holds a comma, which a PCBOARD.DAT item cannot\n");
  EXPECT_TRUE(std::filesystem::is_empty(board.file("node,1")));
}

// Whoever can write the node's folder can put anything where the
// configuration file goes, and the adapter keeps lines 5 on of what is there
// in a new file anyone may read. It followed a symbolic link there (lines 5
// to 7 of /etc/shadow came out), waited for good on a named pipe and read a
// file whole (393 MB for one of 100 MB). Now only an ordinary file with one
// name, of the adapter's account or root's, is read, and at most 64 KB of
// it; anything else is never opened: it is replaced by the new file with a
// warning, and nothing of it is kept. A folder there, or a file too large,
// is refused, nothing written. Each case within 1 MB of the adapter's
// memory with no configuration file there.
TEST(DropfileNodeFolder, ConfigurationFileOfAnyKindIsNeverFollowedOrWaitedOn) {
  const std::string kNotRead = "; not read, and replaced by the new configuration file";
  struct Case {
    const char* title;
    // Puts it in place as node1/MORVANE.CFG; a reason when it cannot here.
    std::function<std::string(const TempDir& board, const std::string& config)> place;
    int code;
    std::string told;   // after "morvane-dropfile: <the file>: "; empty for nothing
    bool kept = false;  // lines 5 on are the door's own of the file there
  };
  const std::string secret =
      "root:$6$secret\r\nline 2\r\nline 3\r\nline 4\r\n"
      "line 5 of the secret\r\nline 6\r\nline 7\r\n";
  auto file_of = [](const std::string& bytes) {
    return [bytes](const TempDir&, const std::string& config) {
      std::ofstream(config, std::ios::binary) << bytes;
      return std::string();
    };
  };
  const Case cases[] = {
      {"an ordinary file of the adapter's account",
       file_of("old\r\nold\r\nold\r\nold\r\nDOOR LINE 5\r\n"), 0, "", true},
      {"a symbolic link to a file the adapter may read",
       [](const TempDir& board, const std::string& config) {
         std::filesystem::create_symlink(board.file("secret"), config);
         return std::string();
       },
       0, "a symbolic link" + kNotRead},
      {"a symbolic link to an endless device",
       [](const TempDir&, const std::string& config) {
         std::filesystem::create_symlink("/dev/zero", config);
         return std::string();
       },
       0, "a symbolic link" + kNotRead},
      {"a named pipe nobody writes",
       [](const TempDir&, const std::string& config) {
         return mkfifo(config.c_str(), 0666) == 0 ? "" : std::string("no named pipe here");
       },
       0, "a named pipe" + kNotRead},
      {"a device",
       [](const TempDir&, const std::string& config) {
         return mknod(config.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0
                    ? ""
                    : std::string("no device may be made here: ") + std::strerror(errno);
       },
       0, "a device" + kNotRead},
      {"a socket",
       [](const TempDir&, const std::string& config) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (config.size() >= sizeof address.sun_path) return std::string("a path too long");
         config.copy(address.sun_path, config.size());
         const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return bound ? std::string() : std::string("no socket here");
       },
       0, "a socket" + kNotRead},
      {"a file of another account",
       [](const TempDir&, const std::string& config) {
         if (geteuid() != 0) return std::string("only root makes a file of another account");
         std::ofstream(config) << "a\r\nb\r\nc\r\nd\r\nline 5 of another account\r\n";
         return chown(config.c_str(), 65534, 65534) == 0 ? "" : std::string("chown refused");
       },
       0, "owned by another account (user 65534)" + kNotRead},
      {"a second name of a file the adapter may read",
       [](const TempDir& board, const std::string& config) {
         std::error_code error;
         std::filesystem::create_hard_link(board.file("secret"), config, error);
         return error ? "no hard link here: " + error.message() : std::string();
       },
       0, "a file with more than one name (a hard link)" + kNotRead},
      {"a folder",
       [](const TempDir&, const std::string& config) {
         std::filesystem::create_directory(config);
         return std::string();
       },
       2, "a folder stands where the configuration file goes"},
      {"a file of 100 MB",
       [](const TempDir&, const std::string& config) {
         std::ofstream(config) << "a\r\nb\r\nc\r\nd\r\n";
         std::filesystem::resize_file(config, 100 * 1024 * 1024);  // a hole: made at once
         return std::string();
       },
       2, "larger than 64 KB, far more than a door's configuration file holds"},
  };

  // A local caller: nothing to say of the caller's line, only of the file.
  const std::string local_caller = text_file(changed(door32_sys_lines(), {{1, "0"}}));
  long alone_kb = -1;  // with no configuration file there
  {
    TempDir board;
    board.write("DOOR32.SYS", local_caller);
    std::filesystem::create_directory(board.file("node1"));
    AdapterRun run = run_adapter(board, {"DOOR32.SYS", "node1"}, true);
    morvane::testing_support::expect_exit(run.status, 0);
    alone_kb = run.peak_memory_kb;
    ASSERT_GT(alone_kb, 0);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir board;
    board.write("DOOR32.SYS", local_caller);
    board.write("secret", secret);
    std::filesystem::create_directory(board.file("node1"));
    const std::string config = board.file("node1/MORVANE.CFG");
    if (std::string why = c.place(board, config); !why.empty()) {
      std::cout << "[ SKIPPED  ] " << c.title << ": " << why << "\n";
      continue;
    }
    AdapterRun run = run_adapter(board, {"DOOR32.SYS", "node1"}, true);
    morvane::testing_support::expect_exit(run.status, c.code);
    EXPECT_EQ(run.errors,
              c.told.empty() ? "" : "morvane-dropfile: " + config + ": " + c.told + "\n");
    EXPECT_LE(run.peak_memory_kb, alone_kb + 1024) << "KB, against " << alone_kb << " KB alone";
    EXPECT_EQ(board.read("secret"), secret);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(board.file("node1")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    if (c.code != 0) {
      EXPECT_EQ(names, Lines{"MORVANE.CFG"}) << "nothing written";
      EXPECT_EQ(run.output, "");
      continue;
    }
    EXPECT_EQ(names, (Lines{"MORVANE.CFG", "PCBOARD.DAT", "PCBOARD.SYS", "USERS"}));
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(config)));
    const std::string written = board.read("node1/MORVANE.CFG");
    const std::string first_four =
        board.file("node1/PCBOARD.SYS") + "\r\nExample Board 2.1\r\nSysop\r\n\r\n";
    EXPECT_EQ(written, first_four + (c.kept ? "DOOR LINE 5\r\n" : ""));
  }
}

// A file of the folder that cannot be put in place (here a folder stands
// where USERS goes): exit code 1, the file and the system's error told, no
// temporary file left behind.
TEST(DropfileRun, FileThatCannotBePutInPlaceIsTold) {
  morvane::testing::TempDir board;
  board.write("DOOR32.SYS", text_file(changed(door32_sys_lines(), {{1, "0"}})));
  std::filesystem::create_directories(board.file("node1/USERS"));
  AdapterRun run = run_adapter(board, {"DOOR32.SYS", "node1"});
  morvane::testing_support::expect_exit(run.status, 1);
  EXPECT_EQ(run.errors, "morvane-dropfile: " + board.file("node1/USERS") + ": Is a directory\n");
  EXPECT_EQ(run.output, "");
  for (const auto& entry : std::filesystem::directory_iterator(board.file("node1")))
    EXPECT_NE(entry.path().filename().string().rfind(".morvane-", 0), 0u) << entry.path();
}

TEST(DropfileRun, HelpAndVersionAreForAPerson) {
  morvane::testing::TempDir board;
  for (const auto& [word, starts] : std::vector<std::pair<std::string, std::string>>{
           {"--help", "Usage: morvane-dropfile [OPTION]... DROPFILE NODEDIR [CONFIG]\n"},
           {"--version", "morvane-dropfile (Morvane) 3.6\n"}}) {
    SCOPED_TRACE(word);
    AdapterRun run = run_adapter(board, {word});
    morvane::testing_support::expect_exit(run.status, 0);
    EXPECT_EQ(run.output.substr(0, starts.size()), starts);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(std::filesystem::is_empty(board.path()));
  }
}

}  // namespace
