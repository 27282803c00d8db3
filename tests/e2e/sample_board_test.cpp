// The sample boards: the binary and text files in the tree are exactly what
// morvane-boardgen writes, the README's examples of each transport run as
// written in a board folder it writes for that transport, the caller's
// screen rendered by the terminal emulator, and the README's ./run.sh runs
// the busy door on a copy of the sample board.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"
#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/board_shell.h"
#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/test_board.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing::TempDir;
using morvane::testing_support::CallerLine;

const std::string kPrograms = std::filesystem::path(MORVANE_KRAVMSGS).parent_path().string();

// morvane-boardgen run with `arguments`; its exit status and standard error
// (and standard output into `output`, when given).
std::pair<std::optional<morvane::testing_support::ExitStatus>, std::string> boardgen(
    const std::vector<std::string>& arguments, std::string* output = nullptr) {
  morvane::testing_support::Pipe errors;
  morvane::testing_support::Pipe out;
  morvane::testing_support::ChildSetup setup;
  setup.arguments = {MORVANE_BOARDGEN};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  setup.environment = morvane::testing_support::door_environment({});
  setup.descriptors = {{1, out.write_end.get()}, {2, errors.write_end.get()}};
  morvane::testing_support::ChildProcess child(setup);
  errors.write_end.reset();
  out.write_end.reset();
  child.collect(errors.read_end.get());
  child.collect(out.read_end.get());
  auto status = child.wait(morvane::testing_support::kRunTimeoutMs);
  if (output != nullptr) *output = child.collected(out.read_end.get());
  return {status, child.collected(errors.read_end.get())};
}

TEST(SampleBoards, FilesInTheTreeAreWhatBoardgenWrites) {
  struct Case {
    std::vector<std::string> options;
    std::string tree;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {{}, "examples/board", {"KRAVMSGS.CFG", "PCBOARD.DAT", "PCBOARD.SYS", "USERS"}},
      {{"--demo"}, "examples/demo/board", {"DEMO.CFG", "PCBOARD.DAT", "PCBOARD.SYS", "USERS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    morvane::testing::TempDir scratch;
    std::vector<std::string> arguments = c.options;
    arguments.push_back(scratch.path().string());
    auto [status, errors] = boardgen(arguments);
    morvane::testing_support::expect_exit(status, 0);
    EXPECT_EQ(errors, "");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : morvane::testing_support::folder_snapshot(scratch)) {
      names.push_back(name);
      std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/" + c.tree + "/" + name,
                       std::ios::binary);
      std::stringstream tree;
      tree << in.rdbuf();
      EXPECT_TRUE(tree.str() == bytes) << name << " in the tree differs from what boardgen writes";
    }
    EXPECT_EQ(names, c.written);
  }
  for (const char* wrong : {"--caller=modem", "--config=../HELLO.CFG", "--config="}) {
    SCOPED_TRACE(wrong);
    auto [status, errors] = boardgen({wrong, "folder"});
    morvane::testing_support::expect_exit(status, 2);
    EXPECT_EQ(errors.rfind("usage: morvane-boardgen", 0), 0u) << errors;
  }
}

// A door author's own configuration file: the sample board's, by its name.
TEST(SampleBoards, BoardgenNamesTheConfigurationFileAsTheDoorWants) {
  TempDir scratch;
  auto [status, errors] =
      boardgen({"--caller=stdio", "--config=HELLO.CFG", scratch.path().string()});
  morvane::testing_support::expect_exit(status, 0);
  EXPECT_EQ(errors, "");
  std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/examples/board/KRAVMSGS.CFG",
                   std::ios::binary);
  std::stringstream sample;
  sample << in.rdbuf();
  EXPECT_EQ(scratch.read("HELLO.CFG"), sample.str());
  EXPECT_FALSE(scratch.exists("KRAVMSGS.CFG"));
  EXPECT_TRUE(scratch.exists("PCBOARD.SYS"));
}

TEST(SampleBoards, BoardgenAnswersHelpAndVersionForAPerson) {
  for (const auto& [word, expected] : std::vector<std::pair<std::string, std::string>>{
           {"--help", "Usage: morvane-boardgen [--demo] [--caller=KIND] [--config=NAME] FOLDER\n"},
           {"--version", "morvane-boardgen (Morvane) 3.6\n"}}) {
    SCOPED_TRACE(word);
    TempDir scratch;
    std::string shown;
    auto [status, errors] = boardgen({word, scratch.path().string()}, &shown);
    morvane::testing_support::expect_exit(status, 0);
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(morvane::testing_support::folder_snapshot(scratch).empty()) << "nothing written";
  }
}

// Each command of the README's examples of each transport, in a board folder
// that morvane-boardgen writes for a caller on that transport, with the
// caller on that line: the device name of the example is a pseudo-terminal
// here, CALLER_FD the board's socket.
TEST(ReadmeTransportExamples, EachRunsAsWritten) {
  std::istringstream block(
      morvane::testing_support::readme_block(MORVANE_SOURCE_DIR, "Examples of each transport"));
  int examples = 0;
  for (std::string line; std::getline(block, line);) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    ++examples;
    const bool serial = line.find("MORVANE_COM1=") != std::string::npos;
    const bool socket = line.find("MORVANE_SOCKET=") != std::string::npos;
    const bool telnet = socket && line.find("MORVANE_TELNET=0") == std::string::npos;
    const bool utf8 = line.find("MORVANE_UTF8=1") != std::string::npos;
    morvane::testing::TempDir board;
    auto [status, errors] = boardgen({serial   ? "--caller=com1"
                                      : socket ? "--caller=socket"
                                               : "--caller=stdio",
                                      board.path().string()});
    morvane::testing_support::expect_exit(status, 0);

    morvane::testing_support::BoardCommand command;
    command.command = line;
    if (serial) command.command.replace(line.find("/dev/ttyUSB0"), 12, "{device}");
    command.directory = board.path().string();
    command.settings = {"CALLER_FD=" + std::to_string(morvane::testing_support::kCallerDescriptor)};
    command.programs = kPrograms;
    command.line = serial   ? CallerLine::kSerialDevice
                   : socket ? CallerLine::kSocket
                            : CallerLine::kStdio;
    if (utf8) command.caller_encoding = morvane::testing_support::VtermScreen::Encoding::Utf8;
    morvane::testing_support::BoardRun run = morvane::testing_support::run_as_board(command);
    if (run.skipped) GTEST_SKIP() << "no pseudo-terminal";
    morvane::testing_support::expect_exit(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.wire.find('\xFF') != std::string::npos, telnet) << "telnet commands";
    morvane::testing_support::expect_notice_and_farewell(*run.caller, "JOHN",
                                                         "Morvane Sample Board");
  }
  EXPECT_EQ(examples, 4);
}

}  // namespace

namespace {

// The README's first command, ./run.sh, as written, from a tree of its own:
// run.sh, scripts/ and examples/ of the source tree, and a cmake on the PATH
// that stands in for the build, noting what it is asked, by linking this
// build's busy door where run.sh runs it. A first build is configured with
// the tests off, and every program is built; the door runs for a local
// caller on this terminal (a pseudo-terminal) on a scratch copy of the sample
// board.
TEST(RunSh, BuildsAndRunsTheBusyDoorOnTheSampleBoard) {
  std::istringstream block(
      morvane::testing_support::readme_block(MORVANE_SOURCE_DIR, "## The two commands"));
  std::string command;
  for (std::string line; std::getline(block, line);)
    if (line.rfind("./run.sh", 0) == 0) command = line;
  ASSERT_FALSE(command.empty());
  morvane::tools::PseudoTerminal terminal(25, 80);
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal";

  morvane::testing::TempDir tree;
  const std::filesystem::path source = MORVANE_SOURCE_DIR;
  std::filesystem::copy_file(source / "run.sh", tree.path() / "run.sh");
  std::filesystem::create_directory_symlink(source / "scripts", tree.path() / "scripts");
  std::filesystem::create_directory_symlink(source / "examples", tree.path() / "examples");
  std::filesystem::create_directory(tree.path() / "tools");
  tree.write("tools/cmake",
             "#!/bin/sh\n"
             "# Stands in for cmake: configuring does nothing, building links the test's door.\n"
             "echo \"$*\" >>\"$0.asked\"\n"
             "if [ \"$1\" = --build ]; then\n"
             "  mkdir -p \"$2\" && ln -sf '" MORVANE_KRAVMSGS
             "' \"$2/kravmsgs\"\n"
             "fi\n");
  std::filesystem::permissions(tree.path() / "tools/cmake", std::filesystem::perms::owner_all);
  std::filesystem::create_directory(tree.path() / "scratch");

  morvane::testing_support::ChildSetup setup;
  setup.arguments = {"/bin/sh", "-c", command};
  setup.directory = tree.path().string();
  setup.environment = morvane::testing_support::door_environment(
      {"TERM=xterm-256color", "PATH=" + tree.file("tools") + ":/usr/bin:/bin",
       "TMPDIR=" + tree.file("scratch")});
  setup.descriptors = {
      {0, terminal.terminal()}, {1, terminal.terminal()}, {2, terminal.terminal()}};
  setup.controlling_terminal = 0;
  morvane::testing_support::ChildProcess run(setup);
  ASSERT_TRUE(run.started());
  terminal.close_terminal();
  // What the terminal shows, looked at as it comes: the notice, then the
  // farewell.
  morvane::testing_support::VtermScreen screen(25, 80);
  bool notice = false;
  bool farewell = false;
  run.collect(terminal.controller(), [&](std::string_view bytes) {
    screen.feed(bytes);
    const std::string shown = screen.text();
    notice = notice || shown.find("This Door Is Currently Being Used, PLEASE Try Later . . .") !=
                           std::string::npos;
    farewell = farewell || shown.find("Please wait while PCBoard reloads") != std::string::npos;
  });
  morvane::testing_support::expect_exit(run.wait(morvane::testing_support::kRunTimeoutMs), 0);
  EXPECT_TRUE(notice);
  EXPECT_TRUE(farewell);
  // The build's progress, and where the board ran.
  const std::string& bytes = run.collected(terminal.controller());
  EXPECT_NE(bytes.find("run.sh: building kravmsgs"), std::string::npos) << bytes;
  const std::string asked = tree.read("tools/cmake.asked");
  EXPECT_NE(asked.find("-DMORVANE_TESTS=OFF"), std::string::npos) << asked;
  const std::size_t targets_at = asked.find("--target ", asked.find("--build "));
  ASSERT_NE(targets_at, std::string::npos) << asked;
  std::istringstream targets(asked.substr(targets_at + 9));
  std::set<std::string> built;
  for (std::string word; targets >> word;) built.insert(word);
  for (const char* program : {"kravmsgs", "kravchek", "morvane-dropfile", "morvane-demo",
                              "morvane-watch", "morvane-boardgen"})
    EXPECT_EQ(built.count(program), 1u) << program << " is not built: " << asked;
  EXPECT_NE(bytes.find("The sample board ran in " + tree.file("scratch") + "/morvane-sample-"),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("(exit code 0)"), std::string::npos) << bytes;
  // The board's copy has PCBOARD.SYS written back; the tree's sample is as it was.
  std::vector<std::filesystem::path> boards;
  for (const auto& entry : std::filesystem::directory_iterator(tree.path() / "scratch"))
    boards.push_back(entry.path());
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(boards[0] / "PCBOARD.SYS"));
}

}  // namespace
