// The example door, morvane-demo, end to end: a caller on a pseudo-terminal
// modem answers its menu, reads a bulletin of two pages and stops it at the
// page prompt, chats with the sysop who presses F10 on the node's terminal,
// sees the time warning, and leaves with Q; both screens rendered by
// libvterm, PCBOARD.SYS read afterwards. And the same with a sysop's
// terminal that stops reading.
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "tests/support/board_drop_files.h"
#include "tests/support/console_run.h"
#include "tests/support/test_board.h"

namespace {

using morvane::testing::TempDir;
using morvane::testing_support::ChildProcess;
using morvane::testing_support::ChildSetup;
using morvane::testing_support::ConsoleRun;
using morvane::testing_support::kF10;
using morvane::testing_support::kRunTimeoutMs;
using morvane::testing_support::row_of;
using morvane::testing_support::VtermScreen;

const std::string kMenuPrompt = "Your choice (B,D,M,N,Q)?";

struct DemoRun : ConsoleRun {
  DemoRun() : ConsoleRun(MORVANE_DEMO) {
    // The example door's bulletins, beside its board files.
    for (const char* name : {"BULL1.TXT", "BULL2.TXT", "BULL2G.TXT"})
      std::filesystem::copy_file(std::string(MORVANE_SOURCE_DIR) + "/examples/demo/board/" + name,
                                 dir.path() / name);
  }
};

// The caller's screen row by row, for messages.
std::string shown(const VtermScreen& screen) {
  return "caller's screen:\n" + screen.text();
}

TEST(DemoDoor, MenuBulletinChatWarningAndBackToTheBoard) {
  DemoRun run;
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  run.board.drop.minutes_left = 2;  // the one-minute warning at the first input wait
  run.start();

  // The menu, with its keys highlighted, and at once the warning.
  ASSERT_TRUE(run.caller_sees("CAUTION: Auto Disconnect in (ONE) minute!")) << shown(run.caller);
  {
    const VtermScreen& c = run.caller;
    SCOPED_TRACE(shown(c));
    const int menu = row_of(c, "(B)ulletins");
    ASSERT_GT(menu, 0);
    const int b = static_cast<int>(c.row_text(menu).find('B')) + 1;
    EXPECT_EQ(c.fg(menu, b), 6) << "the option key in cyan";
    EXPECT_EQ(c.fg(menu, b - 1), 7) << "its brackets in bright white";
    EXPECT_EQ(c.fg(menu, b + 2), 3) << "the rest in yellow";
    EXPECT_GT(row_of(c, kMenuPrompt), menu);
    const int warning = row_of(c, "CAUTION: Auto Disconnect in (ONE) minute!");
    const int one = static_cast<int>(c.row_text(warning).find("ONE")) + 1;
    EXPECT_EQ(c.fg(warning, 1), 1) << "in red";
    EXPECT_TRUE(c.bold(warning, 1));
    EXPECT_TRUE(c.blink(warning, one)) << "the bracketed word blinks";
    EXPECT_FALSE(c.blink(warning, 1));
  }

  // A bulletin of two pages, stopped at the first page prompt.
  run.caller_types("b");
  ASSERT_TRUE(run.caller_sees("Which bulletin, (1) or (2)?")) << shown(run.caller);
  run.caller_types("1");
  ASSERT_TRUE(run.caller_sees("Press <ENTER> to continue <E> to end...")) << shown(run.caller);
  EXPECT_GT(row_of(run.caller, "Bulletin 1: How this board works"), 0) << shown(run.caller);
  EXPECT_GT(row_of(run.caller, "19. Graphics callers see colour"), 0);
  EXPECT_EQ(row_of(run.caller, "20. Lost carrier"), -1);
  run.caller_types("e");
  ASSERT_TRUE(run.caller_sees("Press <any key> to continue...")) << shown(run.caller);
  EXPECT_EQ(row_of(run.caller, "End of bulletin 1."), -1) << "E stopped the bulletin";
  run.caller_types(" ");
  ASSERT_TRUE(run.caller_sees(kMenuPrompt));

  // The sysop breaks in; both type; a long word wraps whole; Esc ends it.
  run.press(kF10);
  ASSERT_TRUE(run.caller_sees("SysOp CHAT active at ")) << shown(run.caller);
  run.caller_types("hello sysop\r");
  ASSERT_TRUE(run.sysop_sees(">hello sysop"));
  // The sysop's terminal sends UTF-8; its letters above 127 (ü, ß and ï in
  // code page 437, the euro sign not even there) are ignored, as the
  // caller's are.
  run.press("hello caller, Gr\xc3\xbc\xc3\x9f\x65 \xc3\xaf\xe2\x82\xac!\r");
  ASSERT_TRUE(run.caller_sees(">hello caller, Gre !")) << shown(run.caller);
  const std::string filler(66, 'z');
  run.caller_types(filler + " extraordinary");
  ASSERT_TRUE(run.caller_sees(">extraordinary")) << shown(run.caller);
  {
    const VtermScreen& c = run.caller;
    SCOPED_TRACE(shown(c));
    const int caller_line = row_of(c, ">hello sysop");
    const int sysop_line = row_of(c, ">hello caller");
    EXPECT_EQ(c.fg(caller_line, 1), 3) << "the prompt in yellow";
    EXPECT_EQ(c.fg(caller_line, 2), 7) << "the caller in white";
    EXPECT_EQ(c.fg(sysop_line, 2), 2) << "the sysop in green";
    const int wrapped = row_of(c, ">extraordinary");
    EXPECT_EQ(c.row_text(wrapped - 1), ">" + filler) << "the word moved whole";
  }
  run.press("\x1b");
  ASSERT_TRUE(run.caller_sees("The Morvane Demo DOOR program has been resumed . . ."))
      << shown(run.caller);
  EXPECT_GT(row_of(run.caller, "SysOp CHAT ended at "), 0);

  // The menu's wait goes on; Q goes back to the board.
  run.caller_types("q");
  ASSERT_TRUE(run.caller_sees("Returning to Morvane Test Board.")) << shown(run.caller);
  run.finish();
  EXPECT_EQ(run.dir.read("PCBOARD.SYS"), run.drop_after().encode());
  EXPECT_FALSE(run.dir.exists("MORVANE.ERR"));
}

// A sysop's terminal that stops reading (a remote session frozen; here its
// output is stopped, which holds every byte back at once) held the caller's
// session up: the local screen was drawn on it with blocking writes, and the
// door sat in one of them for as long as the terminal took nothing. Now the
// caller reads a bulletin page while the sysop's terminal takes nothing, the
// terminal shows the door's whole screen once it reads again, and, frozen
// once more, the caller's farewell comes and the run ends while it is still
// frozen.
TEST(DemoDoor, AFrozenSysopTerminalNeverHoldsTheCallerUp) {
  DemoRun run;
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  run.start();
  ASSERT_TRUE(run.caller_sees(kMenuPrompt)) << shown(run.caller);
  ASSERT_TRUE(run.sysop_sees(kMenuPrompt)) << run.local_screen;

  ASSERT_EQ(tcflow(run.sysop.terminal(), TCOOFF), 0);
  run.caller_types("b");
  ASSERT_TRUE(run.caller_sees("Which bulletin, (1) or (2)?")) << shown(run.caller);
  run.caller_types("1");
  ASSERT_TRUE(run.caller_sees("Press <ENTER> to continue <E> to end...")) << shown(run.caller);
  EXPECT_EQ(run.local_screen.find("Which bulletin"), std::string::npos)
      << "the sysop's terminal took something while frozen";

  ASSERT_EQ(tcflow(run.sysop.terminal(), TCOON), 0);
  ASSERT_TRUE(run.sysop_sees("Press <ENTER> to continue <E> to end...")) << run.local_screen;
  for (const char* shown_there :
       {"Bulletin 1: How this board works", "19. Graphics callers see colour", "John Smith"})
    EXPECT_NE(run.local_screen.find(shown_there), std::string::npos)
        << shown_there << " is not on the sysop's terminal:\n"
        << run.local_screen;

  ASSERT_EQ(tcflow(run.sysop.terminal(), TCOOFF), 0);
  run.caller_types("e");
  ASSERT_TRUE(run.caller_sees("Press <any key> to continue...")) << shown(run.caller);
  run.caller_types(" ");
  ASSERT_TRUE(run.caller_sees(kMenuPrompt));
  run.caller_types("q");
  ASSERT_TRUE(run.caller_sees("Returning to Morvane Test Board.")) << shown(run.caller);
  ASSERT_TRUE(run.door->read_until([&] { return run.door->status().has_value(); }, kRunTimeoutMs))
      << "the run did not end while the sysop's terminal was frozen";
  ASSERT_EQ(tcflow(run.sysop.terminal(), TCOON), 0);
  run.finish();
  EXPECT_EQ(run.dir.read("PCBOARD.SYS"), run.drop_after().encode());
}

// Every menu after the first is drawn on a screen the door has cleared with
// the cursor left lower down: the clear homes it, so the menu starts at row
// 1 of a terminal of today (the emulator, like xterm, tmux and the Linux
// console, does not home the cursor on a clear by itself).
TEST(DemoDoor, TheSecondMenuStartsAtTheTopOfTheCallersScreen) {
  DemoRun run;
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  run.start();
  ASSERT_TRUE(run.caller_sees(kMenuPrompt)) << shown(run.caller);
  run.caller_types("d");
  ASSERT_TRUE(run.caller_sees("Press <any key> to continue...")) << shown(run.caller);
  run.caller_types(" ");
  ASSERT_TRUE(run.door->read_until(
      [&] {
        return row_of(run.caller, "Press <any key>") == -1 && row_of(run.caller, kMenuPrompt) > 0;
      },
      kRunTimeoutMs))
      << shown(run.caller);
  EXPECT_EQ(row_of(run.caller, "The Morvane Example Door"), 1) << shown(run.caller);
  EXPECT_EQ(row_of(run.caller, "(B)ulletins"), 3) << shown(run.caller);
  EXPECT_EQ(row_of(run.caller, "(Q)uit"), 7) << shown(run.caller);
  run.caller_types("q");
  run.finish();
}

TEST(DemoDoor, TakesTheNodeLockOnAMultiNodeBoardAndGivesItBack) {
  DemoRun run;
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  run.board.data.item(90) = "-1";
  run.board.drop.node = 3;
  run.start();
  ASSERT_TRUE(run.caller_sees(kMenuPrompt)) << shown(run.caller);
  EXPECT_EQ(run.dir.read("MORVDEMO.NET").substr(run.dir.read("MORVDEMO.NET").size() - 4), "3 \r\n")
      << "this node holds the door";
  run.caller_types("q");
  run.finish();
  EXPECT_FALSE(run.dir.exists("MORVDEMO.NET"));
}

// The README's commands for the example door, run as written.
TEST(DemoDoorReadme, OnThisTerminalOnACopyOfItsBoard) {
  const std::string command =
      morvane::testing_support::readme_block(MORVANE_SOURCE_DIR, "### The example door");
  ASSERT_NE(command.find("run-sample.sh build/morvane-demo"), std::string::npos) << command;
  morvane::tools::PseudoTerminal terminal(25, 80);
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal";
  ChildSetup setup;
  setup.arguments = {"/bin/sh", "-c", command};
  // The command names build/morvane-demo of the source tree; the test's
  // build stands in for it.
  morvane::testing::TempDir tree;
  std::filesystem::create_directory(tree.path() / "build");
  std::filesystem::create_symlink(MORVANE_DEMO, tree.path() / "build" / "morvane-demo");
  std::filesystem::create_directory_symlink(std::string(MORVANE_SOURCE_DIR) + "/examples",
                                            tree.path() / "examples");
  setup.directory = tree.path().string();
  // run-sample.sh keeps the board's copy for a look afterwards: here it
  // goes into the test's own folder, removed with it.
  setup.environment = morvane::testing_support::door_environment(
      {"TERM=xterm-256color", "TMPDIR=" + tree.path().string()});
  setup.descriptors = {{0, terminal.terminal()}, {1, terminal.terminal()}};
  setup.controlling_terminal = 0;
  ChildProcess run(setup);
  ASSERT_TRUE(run.started());
  terminal.close_terminal();
  VtermScreen screen(25, 80);
  run.collect(terminal.controller(), [&](std::string_view bytes) { screen.feed(bytes); });
  // (The screen may come in pieces: the rows below the prompt can follow it.)
  EXPECT_TRUE(run.read_until(
      [&] { return row_of(screen, kMenuPrompt) > 0 && row_of(screen, "(Local) John Smith") > 0; },
      kRunTimeoutMs))
      << "the menu, and the status rows of a local caller:\n"
      << screen.text();
  terminal.type("q");
  morvane::testing_support::expect_exit(run.wait(kRunTimeoutMs), 0);
}

// The README's command for the example door behind the board adapter, run
// as written for two telnet callers on nodes 3 and 4 of one board: the door
// runs in its own folder, where its bulletins are and where the node lock
// keeps the second caller out while the first is in.
TEST(DemoDoorReadme, BehindTheBoardAdapterForTelnetCallers) {
  const std::string command = morvane::testing_support::readme_block(
      MORVANE_SOURCE_DIR, "Behind the board adapter the door command is the busy door's");
  ASSERT_NE(command.find("morvane-demo \"$NODEDIR/MORVANE.CFG\""), std::string::npos) << command;
  morvane::testing::TempDir board;
  std::filesystem::create_directory(board.path() / "doors");
  struct Caller {
    morvane::testing_support::SocketPair socket;
    std::unique_ptr<ChildProcess> run;
    std::string seen() const {
      return morvane::testing_support::telnet_data_and_commands(run->collected(socket.caller.get()))
          .first;
    }
    // What the caller's terminal shows shows `text`.
    bool shows(const std::string& text) const {
      VtermScreen screen(25, 80, VtermScreen::Encoding::Cp437);
      screen.feed(seen());
      return row_of(screen, text) > 0;
    }
  };
  Caller callers[2];
  for (int node : {3, 4}) {
    const std::string name = "node" + std::to_string(node);
    std::filesystem::create_directory(board.path() / name);
    board.write(name + "/DOOR32.SYS",
                morvane::testing_support::text_file(morvane::testing_support::changed(
                    morvane::testing_support::door32_sys_lines(), {{11, std::to_string(node)}})));
    Caller& caller = callers[node - 3];
    ChildSetup setup;
    setup.arguments = {"/bin/sh", "-c", command};
    setup.environment = morvane::testing_support::door_environment(
        {"DROPFILE=" + board.file(name + "/DOOR32.SYS"), "NODEDIR=" + board.file(name),
         "DOORDIR=" + board.file("doors"),
         "DEMO_BOARD=" + std::string(MORVANE_SOURCE_DIR) + "/examples/demo/board",
         morvane::testing_support::programs_first_path(
             std::filesystem::path(MORVANE_DEMO).parent_path().string())});
    setup.descriptors = {{5, caller.socket.door.get()}};  // the handle DOOR32.SYS names
    caller.run = std::make_unique<ChildProcess>(setup);
    ASSERT_TRUE(caller.run->started());
    caller.socket.door.reset();
    caller.run->collect(caller.socket.caller.get());
    ASSERT_TRUE(caller.run->read_until(
        [&] { return caller.shows(kMenuPrompt) || caller.shows("The other node is using"); },
        kRunTimeoutMs))
        << caller.seen();
  }
  Caller& first = callers[0];
  Caller& second = callers[1];
  ASSERT_TRUE(first.shows(kMenuPrompt)) << first.seen();
  EXPECT_TRUE(second.shows("The other node is using this DOOR . . .")) << second.seen();
  morvane::testing_support::expect_exit(second.run->wait(kRunTimeoutMs), 0);
  morvane::testing_support::send_all(first.socket.caller.get(), "b2");
  ASSERT_TRUE(first.run->read_until([&] { return first.shows("Press <any key>"); }, kRunTimeoutMs));
  morvane::testing_support::send_all(first.socket.caller.get(), " q");
  morvane::testing_support::expect_exit(first.run->wait(kRunTimeoutMs), 0);
  VtermScreen caller(25, 80, VtermScreen::Encoding::Cp437);
  caller.feed(first.seen());
  EXPECT_NE(first.seen().find("\xba"), std::string::npos) << "the bulletin's box, in code page 437";
  EXPECT_GT(row_of(caller, "Returning to"), 0) << caller.text();
  // The door's folder holds its bulletins and nothing of a node; each node's
  // folder its own files.
  std::vector<std::string> names;
  for (const auto& [name, bytes] : morvane::testing_support::folder_snapshot(board))
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "doors/BULL1.TXT", "doors/BULL2.TXT", "doors/BULL2G.TXT", "node3/DOOR32.SYS",
                       "node3/MORVANE.CFG", "node3/PCBOARD.DAT", "node3/PCBOARD.SYS", "node3/USERS",
                       "node4/DOOR32.SYS", "node4/MORVANE.CFG", "node4/PCBOARD.DAT",
                       "node4/PCBOARD.SYS", "node4/USERS"}));
}

}  // namespace
