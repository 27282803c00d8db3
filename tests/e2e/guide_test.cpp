// The door authors' guide, docs/writing-a-door.md, as a door author reads
// it, against the build installed into a scratch prefix: every file it shows
// is the template's as it is; every C++ fragment compiles (each as the body
// of a door's function, with <morvane/door.h>, the testing kit and the
// template's hello.h); every whole program builds with the template's door
// and runs to exit code 0; and its commands, run in order as written on a
// terminal, build the template both ways, run its unit test and run the door
// on the installed sample board, the sysop typing the answer at the
// terminal, then as a caller would, the terminal the caller's: on a node
// morvane-boardgen writes and through a board recipe with the sample
// DOOR32.SYS.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/child_process.h"
#include "tests/support/door_run.h"
#include "tests/support/template_build.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::testing_support::run_in_shell;
using morvane::testing_support::ShellRun;
using morvane::testing_support::TemplateBuild;

const std::string kGuide = "docs/writing-a-door.md";

struct Block {
  std::string kind;  // what follows the opening fence: cpp, cmake, sh, text
  std::string file;  // the file of the tree it shows, from "<!-- file: ... -->" above it
  std::string text;
  int line = 0;  // the guide's line of its first line of text
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<Block> guide_blocks() {
  std::istringstream in(read_file(std::string(MORVANE_SOURCE_DIR) + "/" + kGuide));
  std::vector<Block> blocks;
  std::string file;  // the annotation of the line before
  bool inside = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (inside) {
      if (line == "```") {
        inside = false;
      } else {
        blocks.back().text += line + "\n";
      }
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      blocks.push_back({line.substr(3), file, "", number + 1});
      inside = true;
    }
    const std::string mark = "<!-- file: ";
    file =
        line.rfind(mark, 0) == 0 ? line.substr(mark.size(), line.find(" -->") - mark.size()) : "";
  }
  return blocks;
}

bool whole_program(const Block& block) {
  return block.text.find("#include") != std::string::npos;
}

// The settings of a door author whose toolkit is in `prefix`, with the
// programs of `first` (when given) before any other on the PATH.
std::vector<std::string> author_settings(const std::string& prefix, const std::string& first = {}) {
  const char* path = std::getenv("PATH");
  std::vector<std::string> settings = {
      "PATH=" + (first.empty() ? "" : first + ":") + prefix +
          "/bin:" + (path ? path : "/usr/bin:/bin"),
      "PKG_CONFIG_PATH=" + prefix + "/" MORVANE_INSTALL_LIBDIR "/pkgconfig",
      "CMAKE_PREFIX_PATH=" + prefix};
  if (!first.empty()) settings.push_back("CXX=" + first + "/c++");
  return morvane::testing_support::door_author_environment(settings);
}

bool have_pkg_config() {
  return run_in_shell("command -v pkg-config", "", morvane::testing_support::door_environment({}))
             .code == 0;
}

TEST(DoorAuthorsGuide, ShowsTheTemplatesFilesAsTheyAre) {
  std::vector<std::string> shown;
  for (const Block& block : guide_blocks()) {
    SCOPED_TRACE(kGuide + ":" + std::to_string(block.line));
    const bool known =
        block.kind == "cpp" || block.kind == "cmake" || block.kind == "sh" || block.kind == "text";
    EXPECT_TRUE(known) << "a block of an unknown kind: " << block.kind;
    if (block.kind == "cmake") {
      EXPECT_NE(block.file, "") << "a CMake block shows a file";
    }
    if (block.file.empty()) continue;
    EXPECT_EQ(block.text, read_file(std::string(MORVANE_SOURCE_DIR) + "/" + block.file))
        << block.file << " differs from the guide";
    shown.push_back(block.file);
  }
  for (const char* name : {"CMakeLists.txt", "main.cpp", "hello.h", "hello.cpp", "hello_test.cpp"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::string("examples/hello-door/") + name),
              shown.end())
        << "the guide does not show " << name;
}

TEST(DoorAuthorsGuide, EveryFragmentCompilesAndEveryProgramRuns) {
  if (!have_pkg_config()) GTEST_SKIP() << "pkg-config is not installed";
  const TemplateBuild build("prefix");
  ASSERT_EQ(build.code, 0) << build.output;
  const std::vector<std::string> settings = author_settings(build.prefix());
  const std::string flags = "$CXXFLAGS $(pkg-config --cflags morvane-testing) -I. -Wall -Wextra";

  // The fragments, each the body of a function of its own; #line names the
  // guide's own lines in any message.
  std::string fragments =
      "#include <morvane/door.h>\n#include <morvane/testing/door_rig.h>\n#include \"hello.h\"\n";
  int count = 0;
  int programs = 0;
  for (const Block& block : guide_blocks()) {
    if (block.kind != "cpp" || !block.file.empty()) continue;
    if (!whole_program(block)) {
      fragments += "void fragment_" + std::to_string(++count) +
                   "(morvane::toolkit::Session& s) {\n" + "#line " + std::to_string(block.line) +
                   " \"" + kGuide + "\"\n" + block.text + "}\n";
      continue;
    }
    SCOPED_TRACE(kGuide + ":" + std::to_string(block.line));
    const std::string name = "program_" + std::to_string(++programs);
    std::ofstream(build.template_copy() + "/" + name + ".cpp") << block.text;
    const ShellRun program = run_in_shell(
        "$CXX " + flags + " -Werror -o " + name + " " + name +
            ".cpp hello.cpp $(pkg-config --libs morvane-testing) $LDFLAGS && ./" + name,
        build.template_copy(), settings);
    EXPECT_EQ(program.code, 0) << program.output;
  }
  EXPECT_GE(count, 10) << "the guide's fragments";
  EXPECT_GE(programs, 1) << "the guide's whole programs";
  std::ofstream(build.template_copy() + "/fragments.cpp") << fragments;
  // Warnings are errors, but for names a fragment sets only to show them.
  const ShellRun compiled = run_in_shell(
      "$CXX " + flags +
          " -Werror -Wno-unused-variable -Wno-unused-but-set-variable -c fragments.cpp",
      build.template_copy(), settings);
  EXPECT_EQ(compiled.code, 0) << compiled.output;
}

TEST(DoorAuthorsGuide, CommandsRunAsWrittenOnATerminal) {
  if (!have_pkg_config()) GTEST_SKIP() << "pkg-config is not installed";
  morvane::tools::PseudoTerminal terminal(25, 80);
  if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal";
  const TemplateBuild build("prefix");
  ASSERT_EQ(build.code, 0) << build.output;
  const std::string work = build.scratch.file("work");
  std::filesystem::create_directory(work);

  std::string script = "set -e\n";
  for (const Block& block : guide_blocks())
    if (block.kind == "sh")
      script += "# " + kGuide + ":" + std::to_string(block.line) + "\n" + block.text;
  std::ofstream(work + "/guide.sh") << script;

  // "c++" in the commands is this build's compiler, with the sanitizers'
  // flags when the toolkit has them.
  const std::string bin = build.scratch.file("bin");
  std::filesystem::create_directory(bin);
  morvane::testing_support::write_compiler(bin);
  std::vector<std::string> settings = author_settings(build.prefix(), bin);
  settings.push_back("TERM=xterm-256color");
  morvane::testing_support::ChildSetup setup;
  setup.arguments = {"/bin/bash", work + "/guide.sh"};
  setup.environment = settings;
  setup.directory = work;
  setup.descriptors = {
      {0, terminal.terminal()}, {1, terminal.terminal()}, {2, terminal.terminal()}};
  setup.controlling_terminal = 0;
  morvane::testing_support::ChildProcess commands(setup);
  ASSERT_TRUE(commands.started());
  terminal.close_terminal();  // the commands' own now: their end is the end of its output
  morvane::testing_support::VtermScreen screen(25, 80);
  std::string everything;  // all the terminal showed, for messages
  commands.collect(terminal.controller(), [&](std::string_view bytes) {
    screen.feed(bytes);
    everything += bytes;
  });
  const auto shows = [&](const std::string& text) {
    return commands.read_until([&] { return screen.text().find(text) != std::string::npos; },
                               morvane::testing_support::kTemplateBuildTimeoutMs);
  };

  // The door at this terminal asks; the sysop, the local caller, answers.
  ASSERT_TRUE(shows("Your favourite word?")) << everything;
  EXPECT_TRUE(shows("Hello, John Smith!"));
  terminal.type("Zanzibar\r");
  ASSERT_TRUE(shows("You said \"Zanzibar\". A fine word.")) << screen.text();

  // Then as a caller would: the terminal is the caller's, on the node
  // morvane-boardgen writes and through the board recipe with the sample
  // DOOR32.SYS. Each run clears the caller's screen first.
  std::string before = "Zanzibar";
  for (const std::string answer : {"Timbuktu", "Kalamazoo"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(commands.read_until(
        [&] {
          const std::string text = screen.text();
          return text.find("Your favourite word?") != std::string::npos &&
                 text.find(before) == std::string::npos;
        },
        morvane::testing_support::kTemplateBuildTimeoutMs))
        << screen.text();
    ASSERT_EQ(screen.row_text(1).rfind("Hello, John Smith!", 0), 0u) << screen.text();
    EXPECT_EQ(screen.fg(1, 1), 6) << "the caller's terminal gets the colours";
    terminal.type(answer + "\r");
    ASSERT_TRUE(shows("You said \"" + answer + "\". A fine word.")) << screen.text();
    before = answer;
  }
  const std::optional<morvane::testing_support::ExitStatus> status =
      commands.wait(morvane::testing_support::kTemplateBuildTimeoutMs);
  morvane::testing_support::expect_exit(status, 0);
  EXPECT_NE(everything.find("100% tests passed"), std::string::npos) << "the unit test by ctest";
  const std::string door = work + "/my-door";
  EXPECT_TRUE(std::filesystem::exists(door + "/build/hello-door")) << "built with CMake";
  EXPECT_TRUE(std::filesystem::exists(door + "/hello-door")) << "built with pkg-config";
  EXPECT_EQ(read_file(door + "/node1/PCBOARD.SYS"),
            read_file(build.prefix() + "/share/morvane/board/PCBOARD.SYS"))
      << "written back as the board wrote it";
  EXPECT_FALSE(std::filesystem::exists(door + "/node1/MORVANE.ERR"));
  EXPECT_FALSE(std::filesystem::exists(door + "/node2/MORVANE.ERR"));
  EXPECT_FALSE(std::filesystem::exists(door + "/build/MORVANE.ERR")) << "node3's door folder";
  EXPECT_TRUE(std::filesystem::exists(door + "/node3/MORVANE.CFG")) << "written by the adapter";
  EXPECT_NE(read_file(door + "/node3/PCBOARD.SYS").find("John Smith"), std::string::npos);
}

}  // namespace
