// The door template, examples/hello-door, as a door author uses it: the
// build installed into a scratch prefix, a copy of the template built
// outside the tree against that prefix, once with CMake (find_package) and
// once with pkg-config, its unit test run, and the door built so run on a
// generated board with its own HELLO.CFG: a caller on a pseudo-terminal
// modem answers its question, the sysop watches on the node's terminal,
// both screens rendered by libvterm, PCBOARD.SYS read afterwards; and its
// --version and --help, which are its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/console_run.h"
#include "tests/support/template_build.h"

namespace {

using morvane::testing_support::ConsoleRun;
using morvane::testing_support::row_of;
using morvane::testing_support::TemplateBuild;
using morvane::testing_support::VtermScreen;

// The lines of the template's configuration file, without their CR LF.
std::vector<std::string> template_configuration() {
  std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/examples/hello-door/HELLO.CFG");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string shown(const VtermScreen& screen) {
  return "caller's screen:\n" + screen.text();
}

void built_door_runs_on_a_board(const TemplateBuild& build) {
  ConsoleRun run(build.door());
  if (!run.ok()) GTEST_SKIP() << "no pseudo-terminal";
  run.board.config_name = "HELLO.CFG";
  run.board.config = template_configuration();
  ASSERT_EQ(run.board.config.size(), 4u);
  run.start();

  ASSERT_TRUE(run.caller_sees("Your favourite word?")) << shown(run.caller);
  const int hello = row_of(run.caller, "Hello, John Smith!");
  ASSERT_GT(hello, 0) << shown(run.caller);
  EXPECT_EQ(run.caller.fg(hello, 1), 6) << "in cyan";
  EXPECT_TRUE(run.caller.bold(hello, 1));
  EXPECT_EQ(row_of(run.caller, "Your favourite word?"), hello + 2);
  ASSERT_TRUE(run.sysop_sees("Hello, John Smith!"));

  run.caller_types("Zanzibar\r");
  ASSERT_TRUE(run.caller_sees("You said \"Zanzibar\". A fine word.")) << shown(run.caller);
  const int said = row_of(run.caller, "You said");
  EXPECT_EQ(run.caller.fg(said, 1), 2) << "in green";
  EXPECT_EQ(run.caller.row_text(hello + 2), "Your favourite word? Zanzibar");
  ASSERT_TRUE(run.caller_sees("Returning to Morvane Sample Board.")) << shown(run.caller);
  ASSERT_TRUE(run.sysop_sees("You said \"Zanzibar\". A fine word."));
  EXPECT_NE(run.local_screen.find("Hello Door"), std::string::npos)
      << "the door on the status row:\n"
      << run.local_screen;
  run.finish();
  EXPECT_EQ(run.dir.read("PCBOARD.SYS"), run.drop_after().encode());
  EXPECT_FALSE(run.dir.exists("MORVANE.ERR"));
}

// --version and --help are the door's own, from its Identity: its name,
// version and line, beside the release of the kit it is built on.
void built_door_tells_who_it_is(const TemplateBuild& build) {
  const std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
  const morvane::testing_support::ShellRun version =
      morvane::testing_support::run_in_shell(build.door() + " --version", "", environment);
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.output, "hello-door 1.0 (Hello Door, Morvane 3.6)\n");
  const morvane::testing_support::ShellRun help =
      morvane::testing_support::run_in_shell(build.door() + " --help", "", environment);
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.output.substr(0, help.output.find('\n', help.output.find('\n') + 1) + 1),
            "Usage: hello-door CONFIGFILE [WORD]...\n"
            "Hello Door 1.0, greets the caller and asks for a favourite word.\n");
}

TEST(HelloDoorTemplate, BuiltWithCMakeOutsideTheTreeRunsOnABoard) {
  const TemplateBuild build("cmake");
  ASSERT_EQ(build.code, 0) << build.output;
  built_door_tells_who_it_is(build);
  built_door_runs_on_a_board(build);
}

TEST(HelloDoorTemplate, BuiltWithPkgConfigOutsideTheTreeRunsOnABoard) {
  const TemplateBuild build("pkg-config");
  if (build.code == 77) GTEST_SKIP() << build.output;
  ASSERT_EQ(build.code, 0) << build.output;
  built_door_runs_on_a_board(build);
}

}  // namespace
