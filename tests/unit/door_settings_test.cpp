// The caller's connection as the drop file and the options give it, and the
// export lines that tell the door, taken by a real shell.
#include "adapter/door_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "morvane/testing/fake_machine.h"
#include "tests/support/board_drop_files.h"

namespace {

using morvane::adapter::LineOptions;
using morvane::testing_support::changed;
using morvane::testing_support::text_file;

// Builds the whole expected text. The values are passed with their shell quotes, so "''" means set
// but empty; `com` is a complete assignment, and its line is left out when it is empty.
std::string exports(const std::string& socket, const std::string& stdio, const std::string& telnet,
                    const std::string& com = "") {
  return "export MORVANE_SOCKET=" + socket + "\nexport MORVANE_STDIO=" + stdio +
         "\nexport MORVANE_TELNET=" + telnet + "\n" + (com.empty() ? "" : "export " + com + "\n");
}

TEST(DoorSettings, EachCallerGetsTheSettingsOfItsLine) {
  struct Case {
    const char* title;
    std::vector<std::string> drop_lines;
    // First --stdio, then telnet, which may be left unset: {} leaves telnet to the drop file (on
    // for DOOR32.SYS type 2), {false, false} turns it off, and {true, {}} is --stdio with telnet
    // off.
    LineOptions options;
    std::string exported;
    int com_port;       // the one PCBOARD.SYS names
    std::string speed;  // PCBOARD.SYS's port and connect speed
  };
  const auto door32 = morvane::testing_support::door32_sys_lines();
  const auto door_sys = morvane::testing_support::door_sys_lines();
  // With --stdio the caller counts as remote on port 1 at 38400, even where the file says local. A
  // port above COM2 takes PCBOARD.SYS's COM1 but keeps its own device: COM4: gives /dev/ttyS3, the
  // number less one.
  const Case cases[] = {
      {"DOOR32.SYS telnet: socket, telnet on",
       door32,
       {},
       exports("'5'", "'0'", "'1'"),
       1,
       "38400"},
      {"telnet handled by the board",
       door32,
       {false, false},
       exports("'5'", "'0'", "'0'"),
       1,
       "38400"},
      {"telnet at 115200: shown at 38400",
       changed(door32, {{3, "115200"}}),
       {},
       exports("'5'", "'0'", "'1'"),
       1,
       "38400"},
      {"--stdio", door32, {true, {}}, exports("''", "'1'", "'0'"), 1, "38400"},
      {"--stdio --telnet=1", door32, {true, true}, exports("''", "'1'", "'1'"), 1, "38400"},
      {"DOOR32.SYS serial on descriptor 4",
       changed(door32, {{1, "1"}, {2, "4"}}),
       {},
       exports("''", "'0'", "'0'", "MORVANE_COM1='/dev/fd/4'"),
       1,
       "38400"},
      {"DOOR32.SYS local",
       changed(door32, {{1, "0"}, {3, "0"}}),
       {},
       exports("''", "'0'", "'0'"),
       0,
       "0"},
      {"DOOR32.SYS local with --stdio: the caller on standard input and output",
       changed(door32, {{1, "0"}, {3, "0"}}),
       {true, {}},
       exports("''", "'1'", "'0'"),
       1,
       "38400"},
      {"DOOR.SYS local with --stdio",
       changed(door_sys, {{1, "COM0:"}}),
       {true, {}},
       exports("''", "'1'", "'0'"),
       1,
       "38400"},
      {"DOOR.SYS COM1: the device MORVANE_COM1 names",
       door_sys,
       {},
       exports("''", "'0'", "'0'", "MORVANE_COM1='/dev/ttyUSB0'"),
       1,
       "38400"},
      {"DOOR.SYS COM2 with no setting",
       changed(door_sys, {{1, "COM2:"}, {2, "9600"}}),
       {},
       exports("''", "'0'", "'0'", "MORVANE_COM2='/dev/ttyS1'"),
       2,
       "9600"},
      {"DOOR.SYS COM4: PCBOARD.SYS's COM1 on its device",
       changed(door_sys, {{1, "COM4:"}}),
       {},
       exports("''", "'0'", "'0'", "MORVANE_COM1='/dev/ttyS3'"),
       1,
       "38400"},
      {"DOOR.SYS local",
       changed(door_sys, {{1, "COM0:"}, {2, "0"}}),
       {},
       exports("''", "'0'", "'0'"),
       0,
       "0"},
  };
  // COM2 is present but empty, and its case expects /dev/ttyS1: an empty setting counts like a
  // missing one. COM4 is missing altogether.
  const std::map<std::string, std::string> settings = {{"MORVANE_COM1", "/dev/ttyUSB0"},
                                                       {"MORVANE_COM2", ""}};
  // Stands in for the environment, so that a MORVANE_COM1 set on the host cannot change the
  // results.
  const morvane::adapter::SettingLookup lookup =
      [&](const std::string& name) -> std::optional<std::string> {
    auto found = settings.find(name);
    if (found == settings.end()) return std::nullopt;
    return found->second;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The path of each case: lines to text, text to caller, caller and options to connection,
    // connection to export lines.
    morvane::adapter::BoardCaller caller =
        morvane::adapter::read_board_drop_file(text_file(c.drop_lines));
    morvane::adapter::Connection connection =
        morvane::adapter::choose_connection(caller, c.options, lookup);
    // The whole text is compared, so the order of the lines counts, and so does a COM line that
    // should not be there.
    EXPECT_EQ(morvane::adapter::export_lines(connection), c.exported);
    EXPECT_EQ(connection.com_port, c.com_port);
    EXPECT_EQ(connection.speed, c.speed);
  }
}

// Where the drop file and what the adapter finds of the caller's transport
// disagree, a line says so, and the settings are what the drop file and the
// options give; where they agree, nothing is said.
TEST(DoorSettings, WhereTheDropFileAndTheTransportDisagreeALineSaysSo) {
  using Descriptor = morvane::adapter::HandOver::Descriptor;
  struct Case {
    const char* title;
    std::vector<std::string> drop_lines;
    LineOptions options;
    std::map<int, Descriptor> descriptors;  // the others are closed
    std::vector<std::string> told;
  };
  const auto door32 = morvane::testing_support::door32_sys_lines();
  const auto door_sys = morvane::testing_support::door_sys_lines();
  // Ends the messages of the cases run without --stdio. Those run with it lack this ending, as the
  // option is already given.
  const std::string needs = " (a caller on standard input and output needs --stdio)";
  // What agrees depends on the kind of caller: a socket caller needs a socket, while a terminal
  // will do for a serial line or a local caller. A pipe on the serial line, or a pipe or socket on
  // a local caller's standard input, is told.
  const Case cases[] = {
      {"socket 5 is a socket", door32, {}, {{5, Descriptor::kSocket}}, {}},
      {"socket 5 is not open",
       door32,
       {},
       {},
       {"comm type 2 names the caller's socket 5, but descriptor 5 is not open here" + needs}},
      {"socket 5 is a terminal",
       door32,
       {},
       {{5, Descriptor::kTerminal}},
       {"comm type 2 names the caller's socket 5, but descriptor 5 is a terminal here" + needs}},
      {"serial line 4 is a terminal",
       changed(door32, {{1, "1"}, {2, "4"}}),
       {},
       {{4, Descriptor::kTerminal}},
       {}},
      {"serial line 4 is a pipe",
       changed(door32, {{1, "1"}, {2, "4"}}),
       {},
       {{4, Descriptor::kPipe}},
       {"comm type 1 names the caller's serial line on descriptor 4, but descriptor 4 is a pipe "
        "here" +
        needs}},
      {"local, standard input a terminal",
       changed(door32, {{1, "0"}}),
       {},
       {{0, Descriptor::kTerminal}},
       {}},
      {"local, standard input a socket",
       changed(door32, {{1, "0"}}),
       {},
       {{0, Descriptor::kSocket}},
       {"comm type 0 says the caller is local, but standard input is a socket" + needs}},
      {"DOOR.SYS local, standard input a pipe",
       changed(door_sys, {{1, "COM0:"}}),
       {},
       {{0, Descriptor::kPipe}},
       {"COM0: says the caller is local, but standard input is a pipe" + needs}},
      {"DOOR.SYS COM1: on a device", door_sys, {}, {}, {}},
      {"DOOR.SYS COM2: on no device",
       changed(door_sys, {{1, "COM2:"}}),
       {},
       {},
       {"COM2: names a serial port, but /dev/ttyS1 is no device here" + needs}},
      {"--stdio, DOOR32.SYS local",
       changed(door32, {{1, "0"}}),
       {true, {}},
       {{0, Descriptor::kTerminal}},
       {"comm type 0 says the caller is local; with --stdio the caller is taken as a remote "
        "caller on standard input and output"}},
      {"--stdio, DOOR32.SYS socket 5",
       door32,
       {true, {}},
       {{0, Descriptor::kTerminal}},
       {"comm type 2 names the caller's socket 5; with --stdio the caller is on standard input "
        "and output instead"}},
      {"--stdio, DOOR.SYS COM1:",
       door_sys,
       {true, {}},
       {},
       {"COM1: names a serial port; with --stdio the caller is on standard input and output "
        "instead"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::adapter::HandOver hand_over;
    // Answers from the case's table instead of the test's real descriptors. A number not listed is
    // closed, so the empty table of "socket 5 is not open" yields "not open here".
    hand_over.descriptor = [&](int number) {
      auto found = c.descriptors.find(number);
      return found == c.descriptors.end() ? Descriptor::kClosed : found->second;
    };
    // One device exists here, so COM1: on /dev/ttyS0 passes in silence and COM2: on /dev/ttyS1 is
    // told.
    hand_over.is_device = [](const std::string& path) { return path == "/dev/ttyS0"; };
    morvane::adapter::BoardCaller caller =
        morvane::adapter::read_board_drop_file(text_file(c.drop_lines));
    // The lookup finds no setting, so COM1: and COM2: fall back to /dev/ttyS0 and /dev/ttyS1, the
    // paths the device check above is asked about.
    morvane::adapter::Connection connection = morvane::adapter::choose_connection(
        caller, c.options, [](const std::string&) { return std::nullopt; }, hand_over);
    // Compared as a whole list: an empty `told` requires silence, and one entry requires exactly
    // that one line.
    EXPECT_EQ(connection.disagreements, c.told);
  }
}

// A serial line opens at the speed PCBOARD.SYS names, which holds five
// digits: a speed it cannot hold is refused on the speed's line.
TEST(DoorSettings, SerialSpeedPcboardSysCannotHoldIsRefused) {
  struct Case {
    std::vector<std::string> drop_lines;
    // The line of the drop file that holds the speed, counted from 1: 2 in DOOR.SYS, 3 in
    // DOOR32.SYS.
    int line;
    std::string message;
  };
  // One speed from beyond each end of the range: 115200 has six digits, and 0 is below 1. The
  // limit is for serial callers: on a socket, 115200 is taken and shown as 38400, as the first
  // test has it.
  const Case cases[] = {
      {changed(morvane::testing_support::door_sys_lines(), {{2, "115200"}}), 2,
       "a serial caller needs a speed from 1 to 99999 (PCBOARD.SYS holds five digits), not "
       "115200"},
      {changed(morvane::testing_support::door32_sys_lines(), {{1, "1"}, {3, "0"}}), 3,
       "a serial caller needs a speed from 1 to 99999 (PCBOARD.SYS holds five digits), not 0"},
  };
  for (const Case& c : cases) {
    // Read outside the try: these files are well formed, and the refusal has to come from
    // choose_connection.
    morvane::adapter::BoardCaller caller =
        morvane::adapter::read_board_drop_file(text_file(c.drop_lines));
    try {
      morvane::adapter::choose_connection(caller, {},
                                          [](const std::string&) { return std::nullopt; });
      // Reached when nothing was thrown, so that an accepted speed fails the test instead of
      // passing unnoticed.
      ADD_FAILURE() << "taken";
    } catch (const morvane::adapter::DropFileError& error) {
      EXPECT_EQ(error.line(), c.line);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// Whatever a device name holds, the shell takes the value as it stands.
TEST(DoorSettings, ExportLinesAreTakenAsTheyStandByTheShell) {
  // The shell below finds ./settings here, so this is its working directory, and a `touch` it ran
  // by mistake would leave x or y in it.
  morvane::testing::TempDir dir;
  // Characters the shell gives a meaning: a space splits words, a single quote ends a quoted
  // value, $( ) and backquotes run commands, and the last name has an escape, separators, a pipe
  // and a wildcard.
  for (const std::string device :
       {"/dev/tty S0", "/dev/it's", "/dev/$(touch x)`touch y`", "/dev/a\\b\"c;d&e|f*"}) {
    SCOPED_TRACE(device);
    // Filled in by hand, past choose_connection, so that the quoting alone is tested. Kind, port
    // and device together give the MORVANE_COM1 line.
    morvane::adapter::Connection connection;
    connection.kind = morvane::adapter::Connection::Kind::kSerial;
    connection.com_port = 1;
    connection.com_device = device;
    dir.write("settings", morvane::adapter::export_lines(connection));
    // popen's own shell strips the single quotes and starts a second one, which reads the
    // settings. The double quotes keep the value from being split or expanded when printed, and
    // printf %s adds no newline that would spoil the comparison.
    FILE* shell = popen("sh -c '. ./settings && printf %s \"$MORVANE_COM1\"'", "r");
    ASSERT_NE(shell, nullptr);
    std::string value;
    char buffer[256];
    // A pipe may hand over the output in pieces; fread returning 0 ends the loop.
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, shell)) > 0;)
      value.append(buffer, got);
    // pclose waits for the shell to end, so the look for x and y below comes after anything it
    // could have run. A nonzero status would mean the settings could not be read or printed.
    EXPECT_EQ(pclose(shell), 0);
    EXPECT_EQ(value, device);
    EXPECT_FALSE(dir.exists("x") || dir.exists("y")) << "the shell ran a command";
  }
}

}  // namespace
