// The board recipes of examples/boards, each run as its board runs it: the
// board's drop file, the node's folder, the caller on the line that board
// hands over, the programs on the PATH. What the caller's terminal shows at
// the end (libvterm), the exit code, and where the messages for the sysop go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "morvane/tests/support/board_drop_files.h"
#include "morvane/tests/support/board_shell.h"
#include "morvane/tests/support/door_run.h"
#include "morvane/tests/support/test_board.h"

namespace {

using testing_support::CallerLine;

// The recipe `script` run in `board` for the drop file DOOR32.SYS there and
// the node's folder node1, as "SCRIPT DOOR32.SYS node1".
testing_support::BoardRun run_recipe(const std::string& script,
                                     const morvane::testing::TempDir& board, CallerLine line) {
  std::filesystem::create_directory(board.file("node1"));
  testing_support::BoardCommand command;
  command.command = MORVANE_SOURCE_DIR "/examples/boards/" + script + " DOOR32.SYS node1";
  command.directory = board.path().string();
  command.programs = std::filesystem::path(MORVANE_KRAVMSGS).parent_path().string();
  command.line = line;
  return testing_support::run_as_board(command);
}

TEST(BoardRecipes, EachRunsTheDoorForItsBoard) {
  struct Case {
    const char* script;
    CallerLine line;
    bool telnet;           // the door speaks telnet to the caller
    bool errors_to_a_log;  // standard error goes to NODEDIR/errors.log
  };
  const Case cases[] = {
      {"stdio.sh", CallerLine::kStdio, false, true},
      {"telnet-socket.sh", CallerLine::kSocket, true, false},
      {"telnet-socket-decoded.sh", CallerLine::kSocket, false, false},
      {"xinetd.sh", CallerLine::kSocketOnStdio, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    morvane::testing::TempDir board;
    // DOOR32.SYS: a telnet caller on descriptor 5, which the socket boards hand over.
    board.write("DOOR32.SYS", testing_support::text_file(testing_support::door32_sys_lines()));
    testing_support::BoardRun run = run_recipe(c.script, board, c.line);
    if (run.skipped) GTEST_SKIP() << "no pseudo-terminal or socket";

    testing_support::expect_exit(run.status, 0);
    EXPECT_EQ(run.wire.find('\xFF') != std::string::npos, c.telnet) << "telnet commands";
    testing_support::expect_notice_and_farewell(*run.caller, "Mary", "Example Board 2.1");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(board.exists("node1/errors.log"), c.errors_to_a_log);
    if (c.errors_to_a_log) {
      EXPECT_EQ(board.read("node1/errors.log"), "");
    }
  }
}

// On the boards whose standard error is the caller's line, the adapter's
// refusal of a drop file reaches the log and never the caller.
TEST(BoardRecipes, MessagesForTheSysopNeverReachTheCaller) {
  for (const auto& [script, line] :
       {std::pair{"stdio.sh", CallerLine::kStdio}, {"xinetd.sh", CallerLine::kSocketOnStdio}}) {
    SCOPED_TRACE(script);
    morvane::testing::TempDir board;
    board.write("DOOR32.SYS", "Hello\r\n");
    testing_support::BoardRun run = run_recipe(script, board, line);
    if (run.skipped) GTEST_SKIP() << "no pseudo-terminal or socket";
    testing_support::expect_exit(run.status, 2);
    EXPECT_EQ(run.wire, "");
    EXPECT_EQ(board.read("node1/errors.log"),
              "morvane-dropfile: DOOR32.SYS line 1: \"Hello\" is neither a DOOR32.SYS comm type "
              "(0, 1, 2) nor a DOOR.SYS port (COM0:, COM1:, ...)\n");
  }
}

}  // namespace
