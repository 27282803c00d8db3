// The board recipes of examples/boards, each row of the README's table of
// boards launched as that board launches a door: the README's door entries,
// links and environment, the drop files the board writes where it writes
// them, the caller on the line that board hands over (its terminal answering
// the door's question), and the hang-up as that board does it. Two callers
// on two nodes at once, exactly one of them in the example door, the other
// then in the busy door's own entry; each board's hang-up; the busy door by
// default; a door's link of the wrong name; and the messages for the sysop
// that must not reach the caller. Judged by the callers' screens (libvterm),
// the files afterwards, the exit codes, and no process of a run left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "tests/support/board_drop_files.h"
#include "tests/support/board_shell.h"
#include "tests/support/door_run.h"
#include "tests/support/test_board.h"

namespace {

using morvane::testing_support::BoardLaunch;
using morvane::testing_support::CallerLine;
using morvane::testing_support::changed;
using morvane::testing_support::text_file;
using morvane::testing_support::VtermScreen;

const std::string kRecipes = MORVANE_SOURCE_DIR "/examples/boards/";
const std::string kPrograms = std::filesystem::path(MORVANE_DEMO).parent_path().string();
const std::string kMenu = "Your choice (B,D,M,N,Q)?";
const std::string kRefused = "The other node is using this DOOR . . .";

// A row of the README's table of boards: the heading of its door entries,
// its recipe, the line the board hands the caller over on, and how it runs
// a door.
struct Recipe {
  std::string heading;
  std::string name;
  CallerLine line;
  bool errors_to_a_log;  // standard error is the caller's: the recipe keeps a log
};

const Recipe kBoards[] = {
    {"Envy", "pty-node.sh", CallerLine::kStdio, true},
    {"WWIV 5.9", "stdio.sh", CallerLine::kStdio, true},
    {"telnet-socket.sh", "telnet-socket.sh", CallerLine::kSocket, false},
    {"telnet-socket-decoded.sh", "telnet-socket-decoded.sh", CallerLine::kSocket, false},
    {"stdio.sh", "stdio.sh", CallerLine::kStdio, true},
    {"xinetd.sh", "xinetd.sh", CallerLine::kSocketOnStdio, true},
};

void PrintTo(const Recipe& recipe, std::ostream* out) {
  *out << recipe.heading;
}

// The two doors of each board's entries, in the README's order.
enum class Door { kDemo, kBusy };

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
    text.replace(at, from.size(), to);
  return text;
}

// The README's block after `heading`, line by line, each without its comment.
std::vector<std::string> readme_lines(const std::string& heading) {
  std::vector<std::string> lines;
  std::istringstream block(morvane::testing_support::readme_block(MORVANE_SOURCE_DIR, heading));
  for (std::string line; std::getline(block, line);) lines.push_back(line);
  return lines;
}

// One board: the doors' folders set up as the README says (the bulletins,
// the links), the board's environment as the README gives it, and a folder
// for each node where the board writes its drop files.
class Board {
 public:
  Board() {
    const std::string setup = here(
        morvane::testing_support::readme_block(MORVANE_SOURCE_DIR, "The doors' folders are made"));
    EXPECT_NE(setup, "");
    morvane::testing_support::ChildSetup shell;
    shell.arguments = {"/bin/sh", "-e", "-c", setup};
    shell.environment = {"PATH=/usr/bin:/bin"};
    morvane::testing_support::ChildProcess run(shell);
    morvane::testing_support::expect_exit(run.wait(morvane::testing_support::kRunTimeoutMs), 0);
  }
  const morvane::testing::TempDir& dir() const { return dir_; }

  // The README's paths made this board's.
  std::string here(const std::string& text) const {
    std::string result = replaced(text, "/usr/share/morvane/boards/", kRecipes);
    result = replaced(result, "/usr/share/morvane/demo/board",
                      std::string(MORVANE_SOURCE_DIR) + "/examples/demo/board");
    return replaced(result, "/srv/bbs/", dir_.path().string() + "/");
  }

  // The node's folder where the board of `recipe` writes its drop files for
  // a caller on node `node`, by its path from the board's: Envy's temp path
  // and the node, WWIV's e/<node>/temp.
  static std::string node_folder(const Recipe& recipe, int node) {
    const std::string n = std::to_string(node);
    return recipe.heading == "Envy"       ? "temp/" + n
           : recipe.heading == "WWIV 5.9" ? "wwiv/e/" + n + "/temp"
                                          : "node" + n;
  }

  // The drop files the board of `recipe` writes for a caller on node `node`,
  // written; the node's folder, by its path from the board's.
  std::string write_drop_files(const Recipe& recipe, int node) const {
    const std::string n = std::to_string(node);
    const std::string folder = node_folder(recipe, node);
    std::filesystem::create_directories(dir_.file(folder));
    const auto door32 = changed(morvane::testing_support::door32_sys_lines(), {{11, n}});
    const auto door_sys = changed(morvane::testing_support::door_sys_lines(), {{4, n}});
    if (recipe.heading == "Envy") {
      dir_.write(folder + "/door.sys", text_file(door_sys));
      dir_.write(folder + "/door32.sys", text_file(changed(door32, {{1, "0"}})));
      dir_.write(folder + "/chain.txt", text_file({"7", "mazza", "Mary Ann Smith"}));
      dir_.write(folder + "/dorinfo1.def", text_file({"Example Board", "Sam", "Sysop", "COM1"}));
    } else if (recipe.heading == "WWIV 5.9") {
      dir_.write(folder + "/DOOR32.SYS", text_file(changed(door32, {{1, "0"}})));
      dir_.write(folder + "/DOOR.SYS", text_file(changed(door_sys, {{1, "COM1"}})));
    } else {
      const bool local = recipe.name == "stdio.sh";  // as that board writes it for its pty
      dir_.write(folder + "/DOOR32.SYS", text_file(local ? changed(door32, {{1, "0"}}) : door32));
    }
    return folder;
  }

  // The files the board of `recipe` writes into the node's folder.
  static std::vector<std::string> drop_files(const Recipe& recipe) {
    if (recipe.heading == "Envy") return {"chain.txt", "door.sys", "door32.sys", "dorinfo1.def"};
    if (recipe.heading == "WWIV 5.9") return {"DOOR.SYS", "DOOR32.SYS"};
    return {"DOOR32.SYS"};
  }

  // The board's launch of `door`'s entry for a caller on node `node`, as
  // the table says; the entry and the environment from the README.
  morvane::testing_support::BoardCommand launch(
      const Recipe& recipe, int node, Door door = Door::kDemo,
      VtermScreen::Encoding terminal = VtermScreen::Encoding::Cp437) const {
    morvane::testing_support::BoardCommand command;
    const std::string folder = dir_.file(write_drop_files(recipe, node));
    command.settings = environment();
    command.programs = kPrograms;
    command.line = recipe.line;
    command.caller_encoding = terminal;
    const std::string entry = entry_of(recipe, door);
    if (recipe.heading == "Envy") {
      // "SCRIPT NODE" on a new pseudo-terminal of 80x24, the script leading
      // its session there.
      command.arguments = {entry, std::to_string(node)};
      command.controlling_terminal = true;
      command.rows = 24;
    } else if (recipe.heading == "WWIV 5.9") {
      command.arguments = {"/bin/bash", "-c", replaced(entry, "%E", folder + "/DOOR32.SYS")};
      command.controlling_terminal = true;
    } else {
      command.command = entry;
      command.settings.push_back("DROPFILE=" + folder + "/DOOR32.SYS");
      command.settings.push_back("NODEDIR=" + folder);
    }
    return command;
  }

 private:
  // The README's door entry for the door on the recipe's board.
  std::string entry_of(const Recipe& recipe, Door door) const {
    std::vector<std::string> entries;
    bool in_heading = false;
    for (const std::string& line : readme_lines("The door entries to write")) {
      if (line.rfind("# ", 0) == 0) {
        in_heading = line.substr(2, line.find(':') - 2) == recipe.heading;
        continue;
      }
      if (in_heading) entries.push_back(here(line));
    }
    if (entries.size() == 2) return entries[door == Door::kDemo ? 0 : 1];
    ADD_FAILURE() << "no door entries for " << recipe.heading << " in the README";
    return "";
  }

  // The README's settings for the board's environment, NAME=value each.
  std::vector<std::string> environment() const {
    std::vector<std::string> settings;
    for (std::string line : readme_lines("the board's environment holds the settings")) {
      std::istringstream words(here(line.substr(0, line.find('#'))));
      for (std::string word; words >> word;)
        if (word != "export") settings.push_back(replaced(word, "'", ""));
    }
    EXPECT_FALSE(settings.empty());
    return settings;
  }

  morvane::testing::TempDir dir_;
};

// The files of the folder by name, the bulletins and the doors' links left out.
std::vector<std::string> names_in(const morvane::testing::TempDir& dir, const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : morvane::testing_support::folder_snapshot(dir))
    if (name.rfind(folder + "/", 0) == 0 && name.find("/BULL") == std::string::npos)
      names.push_back(name.substr(folder.size() + 1));
  return names;
}

void expect_nothing_left(BoardLaunch& launch) {
  EXPECT_EQ(morvane::testing_support::processes_of_session(launch.process().pid()),
            std::vector<int>{})
      << "a process of the run is left";
}

// The caller and board names the busy door's farewell shows for `recipe`'s
// drop file: DOOR32.SYS's caller and board software, or DOOR.SYS's caller
// on a board it does not name (and the board name the door entry gives).
std::pair<std::string, std::string> names_shown(const Recipe& recipe) {
  if (recipe.heading == "Envy") return {"JOHN", "the board"};
  if (recipe.heading == "telnet-socket.sh") return {"Mary", "The Night Owl"};
  return {"Mary", "Example Board 2.1"};
}

// Each row of the table is a test of its own, so that the rows run side by side.
class BoardRow : public ::testing::TestWithParam<Recipe> {};

// Two callers on nodes 1 and 2 at the same moment: exactly one is in the
// example door, the other is told that the other node is using it and goes
// back to the board, then runs the busy door's entry (a door entry of its
// own, no script around it) and sees its notice and farewell. After the
// first has left, the second gets into the example door, on a terminal that
// speaks UTF-8, and its ANSI bulletin's box shows. The door's folder holds
// nothing of theirs afterwards.
TEST_P(BoardRow, TwoCallersOnTwoNodesAtOnceOneIsInTheDoor) {
  const Recipe& recipe = GetParam();
  Board board;
  BoardLaunch one(board.launch(recipe, 1));
  BoardLaunch two(board.launch(recipe, 2));
  if (one.skipped() || two.skipped()) GTEST_SKIP() << "no pseudo-terminal or socket";
  for (BoardLaunch* launch : {&one, &two})
    ASSERT_TRUE(launch->process().read_until(
        [&] {
          const std::string shown = launch->caller().text();
          return shown.find(kMenu) != std::string::npos ||
                 shown.find(kRefused) != std::string::npos;
        },
        morvane::testing_support::kRunTimeoutMs))
        << launch->caller().text();
  const bool first_in = one.caller().text().find(kMenu) != std::string::npos;
  BoardLaunch& in = first_in ? one : two;
  BoardLaunch& out = first_in ? two : one;
  const int out_node = first_in ? 2 : 1;
  EXPECT_EQ(in.caller().text().find(kRefused), std::string::npos);
  ASSERT_NE(out.caller().text().find(kRefused), std::string::npos) << "both are in the door";
  EXPECT_EQ(out.caller().text().find(kMenu), std::string::npos);
  morvane::testing_support::BoardRun refused = out.finish();
  morvane::testing_support::expect_exit(refused.status, 0);
  EXPECT_GT(morvane::testing_support::row_of(*refused.caller, "Returning to "), 0)
      << refused.caller->text();
  expect_nothing_left(out);

  // The busy door's entry, on the node refused, while the other is in the
  // example door.
  BoardLaunch busy(board.launch(recipe, out_node, Door::kBusy));
  morvane::testing_support::BoardRun notice = busy.finish();
  morvane::testing_support::expect_exit(notice.status, 0);
  const auto [caller_name, board_name] = names_shown(recipe);
  morvane::testing_support::expect_notice_and_farewell(*notice.caller, caller_name, board_name);
  expect_nothing_left(busy);
  EXPECT_EQ(names_in(board.dir(), "doors/busy"), std::vector<std::string>{});

  in.caller_types("q");
  morvane::testing_support::BoardRun left = in.finish();
  morvane::testing_support::expect_exit(left.status, 0);
  expect_nothing_left(in);

  BoardLaunch again(board.launch(recipe, out_node, Door::kDemo, VtermScreen::Encoding::Utf8));
  ASSERT_TRUE(again.caller_sees(kMenu)) << again.caller().text();
  EXPECT_EQ(morvane::testing_support::row_of(again.caller(), "The Morvane Example Door"), 1);
  again.caller_types("b");
  ASSERT_TRUE(again.caller_sees("Which bulletin, (1) or (2)?")) << again.caller().text();
  again.caller_types("2");
  EXPECT_TRUE(again.caller_sees("\u2554\u2550\u2550")) << again.caller().text();
  again.hang_up();  // no farewell to wait for
  morvane::testing_support::expect_exit(again.finish().status, 0);
  expect_nothing_left(again);
  EXPECT_EQ(names_in(board.dir(), "doors/demo"), std::vector<std::string>{});
}

// The caller hangs up at the example door's menu, and the board hangs up as
// it does: it closes the pseudo-terminal (the door leads its session there,
// or reads the end of its input), the socket, or the connection; it sends no
// signal and waits for nothing. The door ends by itself with nothing left:
// no process, no node-lock file, PCBOARD.SYS as the adapter wrote it (no
// write-back), the node's files and, where standard error is the caller's,
// a log with the adapter's word on the drop file alone.
TEST_P(BoardRow, TheBoardsHangUpEndsTheDoorAndLeavesNothing) {
  const Recipe& recipe = GetParam();
  Board board;
  BoardLaunch launch(board.launch(recipe, 3));
  if (launch.skipped()) GTEST_SKIP() << "no pseudo-terminal or socket";
  ASSERT_TRUE(launch.caller_sees(kMenu)) << launch.caller().text();
  const std::string node = Board::node_folder(recipe, 3);
  const std::string drop_file = board.dir().read(node + "/PCBOARD.SYS");
  EXPECT_TRUE(board.dir().exists("doors/demo/MORVDEMO.NET"));
  launch.hang_up();
  morvane::testing_support::BoardRun run = launch.finish();
  morvane::testing_support::expect_exit(run.status, 0);
  expect_nothing_left(launch);
  EXPECT_EQ(names_in(board.dir(), "doors/demo"), std::vector<std::string>{});
  EXPECT_EQ(board.dir().read(node + "/PCBOARD.SYS"), drop_file);
  std::vector<std::string> files = Board::drop_files(recipe);
  files.insert(files.end(), {"MORVANE.CFG", "PCBOARD.DAT", "PCBOARD.SYS", "USERS"});
  if (recipe.errors_to_a_log) files.push_back("errors.log");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(names_in(board.dir(), node), files);
  if (recipe.errors_to_a_log) {
    const std::string log = board.dir().read(node + "/errors.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.rfind("morvane-dropfile: ", 0), 0u) << log;
    EXPECT_NE(log.find("with --stdio the caller is"), std::string::npos) << log;
  } else {
    EXPECT_EQ(run.errors, "");
  }
}

INSTANTIATE_TEST_SUITE_P(BoardRecipes, BoardRow, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<Recipe>& row) {
                           std::string name = row.param.heading;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Without a door named, a recipe runs the busy door in the folder the board
// started it in, on the node's files: the notice and the farewell reach the
// caller, telnet where that board's line takes it.
TEST(BoardRecipes, TheBusyDoorByDefault) {
  struct Case {
    std::string recipe;
    CallerLine line;
    bool telnet;  // the door speaks telnet to the caller
  };
  const Case cases[] = {
      {"stdio.sh", CallerLine::kStdio, false},
      {"telnet-socket.sh", CallerLine::kSocket, true},
      {"telnet-socket-decoded.sh", CallerLine::kSocket, false},
      {"xinetd.sh", CallerLine::kSocketOnStdio, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    morvane::testing::TempDir board;
    std::filesystem::create_directory(board.file("node1"));
    // DOOR32.SYS: a telnet caller on descriptor 5, which the socket boards hand over.
    board.write("node1/DOOR32.SYS", text_file(morvane::testing_support::door32_sys_lines()));
    morvane::testing_support::BoardCommand command;
    command.command = kRecipes + c.recipe + " node1/DOOR32.SYS node1";
    command.directory = board.path().string();
    command.programs = kPrograms;
    command.line = c.line;
    morvane::testing_support::BoardRun run = morvane::testing_support::run_as_board(command);
    if (run.skipped) GTEST_SKIP() << "no pseudo-terminal or socket";
    morvane::testing_support::expect_exit(run.status, 0);
    EXPECT_EQ(run.wire.find('\xFF') != std::string::npos, c.telnet) << "telnet commands";
    morvane::testing_support::expect_notice_and_farewell(*run.caller, "Mary", "Example Board 2.1");
    EXPECT_EQ(run.errors, "");
    EXPECT_FALSE(board.exists("MORVANE.ERR"));
  }
}

// A door's link runs the program of its name beside it, in the link's
// folder, on the node's configuration file, though no such program is on
// the PATH.
TEST(BoardRecipes, ADoorsLinkRunsTheProgramBesideIt) {
  morvane::testing::TempDir board;
  std::filesystem::create_directories(board.file("node1"));
  std::filesystem::create_directories(board.file("doors/own"));
  board.write("node1/door.sys", text_file(morvane::testing_support::door_sys_lines()));
  board.write("doors/own/own-door", "#!/bin/sh\nprintf 'in %s\\r\\non %s\\r\\n' \"$PWD\" \"$1\"\n");
  std::filesystem::permissions(board.file("doors/own/own-door"), std::filesystem::perms::owner_all);
  std::filesystem::create_symlink(kRecipes + "pty-node.sh", board.file("doors/own/own-door.sh"));
  morvane::testing_support::BoardCommand command;
  command.arguments = {board.file("doors/own/own-door.sh"), "1"};
  command.settings = {"MORVANE_NODE_DIR=" + board.file("node%N")};
  command.programs = kPrograms;
  command.controlling_terminal = true;
  morvane::testing_support::BoardRun run = morvane::testing_support::run_as_board(command);
  if (run.skipped) GTEST_SKIP() << "no pseudo-terminal";
  morvane::testing_support::expect_exit(run.status, 0);
  EXPECT_EQ(run.caller->row_text(1), "in " + board.file("doors/own")) << run.caller->text();
  EXPECT_EQ(run.caller->row_text(2), "on " + board.file("node1") + "/MORVANE.CFG");
}

// On the boards whose standard error is the caller's line, a bad command line
// or the adapter's refusal of a drop file reaches the log and never the
// caller; with no node's folder for a log, nothing is said at all.
TEST(BoardRecipes, MessagesForTheSysopNeverReachTheCaller) {
  const std::string refusal =
      "morvane-dropfile: {dropfile} line 1: \"Hello\" is neither a DOOR32.SYS comm type (0, 1, "
      "2) nor a DOOR.SYS port (COM0:, COM1:, ...)\n";
  struct Case {
    std::string command;  // in the board's folder
    CallerLine line;
    std::string dropfile;  // as the adapter names it
    std::string log;
  };
  const Case cases[] = {
      {kRecipes + "stdio.sh node1/DOOR32.SYS", CallerLine::kStdio, "node1/DOOR32.SYS", refusal},
      {kRecipes + "xinetd.sh node1/DOOR32.SYS node1", CallerLine::kSocketOnStdio,
       "node1/DOOR32.SYS", refusal},
      {"MORVANE_NODE_DIR=$PWD/node%N " + kRecipes + "pty-node.sh 1", CallerLine::kStdio,
       "$PWD/node1/door.sys", refusal},
      {kRecipes + "stdio.sh --tenet=0 node1/DOOR32.SYS", CallerLine::kStdio, "",
       "stdio.sh: unknown option --tenet=0\n"},
      {kRecipes + "xinetd.sh node1/DOOR32.SYS node1 extra", CallerLine::kSocketOnStdio, "",
       "usage: xinetd.sh [OPTION]... DROPFILE [NODEDIR] [-- DOOR [ARGUMENT]...]\n"},
      {kRecipes + "stdio.sh nowhere/DOOR32.SYS", CallerLine::kStdio, "", ""},
      {kRecipes + "pty-node.sh 1", CallerLine::kStdio, "", ""},  // no MORVANE_NODE_DIR
      {"ln -s " + kRecipes + "pty-node.sh demo && MORVANE_NODE_DIR=$PWD/node%N ./demo 1",
       CallerLine::kStdio, "", "demo: a link to pty-node.sh is named after its door: DOOR.sh\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    morvane::testing::TempDir board;
    std::filesystem::create_directory(board.file("node1"));
    board.write("node1/DOOR32.SYS", "Hello\r\n");
    board.write("node1/door.sys", "Hello\r\n");
    morvane::testing_support::BoardCommand command;
    command.command = c.command;
    command.directory = board.path().string();
    command.programs = kPrograms;
    command.line = c.line;
    morvane::testing_support::BoardRun run = morvane::testing_support::run_as_board(command);
    if (run.skipped) GTEST_SKIP() << "no pseudo-terminal or socket";
    morvane::testing_support::expect_exit(run.status, 2);
    EXPECT_EQ(run.wire, "");
    EXPECT_EQ(run.errors, "");
    std::string log = replaced(c.log, "{dropfile}", c.dropfile);
    log = replaced(log, "$PWD", board.path().string());
    EXPECT_EQ(board.exists("node1/errors.log") ? board.read("node1/errors.log") : "", log);
  }
}

// The socket recipes take the caller's socket from the drop file: a drop
// file that names none, or a socket the board did not pass, is refused
// before a door runs, with the recipe that fits. A board that runs doors on
// the caller's pseudo-terminal wrote DOOR32.SYS comm type 0 with its live
// socket's descriptor, and DOOR.SYS "COM1:"; with a socket recipe the door
// took the caller for a local one, drew its local screen to the caller and
// read the caller's keys as the sysop's, or opened the machine's serial
// port.
TEST(BoardRecipes, ASocketRecipeRefusesADropFileThatNamesNoSocketPassed) {
  const std::string fix =
      ": refused; a board that runs doors on the caller's pseudo-terminal needs --stdio "
      "(pty-node.sh or stdio.sh)\n";
  const std::string takes_a_socket =
      ", but this recipe takes the caller's socket from the drop file (DOOR32.SYS comm type 2)";
  struct Case {
    const char* title;
    std::string file_name;
    std::string drop_file;
    std::string message;  // after "morvane-dropfile: node1/<file name> line 1: "
  };
  const auto door32 = morvane::testing_support::door32_sys_lines();  // socket 5
  const Case cases[] = {
      {"comm type 0 and the live socket's descriptor", "DOOR32.SYS",
       text_file(changed(door32, {{1, "0"}})),
       "comm type 0 says the caller is local" + takes_a_socket + fix},
      {"DOOR.SYS naming COM1:", "DOOR.SYS", text_file(morvane::testing_support::door_sys_lines()),
       "COM1: names a serial port" + takes_a_socket + fix},
      {"a socket the board did not pass", "DOOR32.SYS", text_file(changed(door32, {{2, "7"}})),
       "comm type 2 names the caller's socket 7, but descriptor 7 is not open here: refused; the "
       "board must pass the socket on as that descriptor; a board that runs doors on the "
       "caller's pseudo-terminal needs --stdio (pty-node.sh or stdio.sh)\n"},
  };
  for (const char* recipe : {"telnet-socket.sh", "telnet-socket-decoded.sh"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(recipe) + ": " + c.title);
      morvane::testing::TempDir board;
      std::filesystem::create_directory(board.file("node1"));
      board.write("node1/" + c.file_name, c.drop_file);
      const auto before = morvane::testing_support::folder_snapshot(board);
      morvane::testing_support::BoardCommand command;
      command.command = kRecipes + recipe + " node1/" + c.file_name + " node1 -- morvane-demo";
      command.directory = board.path().string();
      command.programs = kPrograms;
      command.line = CallerLine::kSocket;
      morvane::testing_support::BoardRun run = morvane::testing_support::run_as_board(command);
      if (run.skipped) GTEST_SKIP() << "no socket";
      morvane::testing_support::expect_exit(run.status, 2);
      EXPECT_EQ(run.wire, "") << "a door ran";
      EXPECT_EQ(run.errors, "morvane-dropfile: node1/" + c.file_name + " line 1: " + c.message);
      EXPECT_TRUE(morvane::testing_support::folder_snapshot(board) == before)
          << "a file was written";
    }
  }
}

}  // namespace
