// The door templates built as a door author builds them, for end-to-end
// tests: tests/template_build.sh run in a scratch folder of the test's own;
// and commands run as a door author types them.
#pragma once

#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"

namespace morvane::testing_support {

// Building the template takes some seconds, more under the sanitizers.
inline constexpr int kTemplateBuildTimeoutMs = 100000;

// The settings a door author's commands get: `settings`, and this build's
// compilers and the flags the toolkit was built with (CXX, CC, CXXFLAGS,
// CFLAGS, LDFLAGS) where `settings` name none of their own.
std::vector<std::string> door_author_environment(const std::vector<std::string>& settings);

// Writes `folder`/c++ and `folder`/cc, this build's compilers with the flags
// the toolkit was built with, for commands that name the compiler as a door
// author does ("c++ ...", "cc ..."): put `folder` first on their PATH. The
// folder must exist.
void write_compiler(const std::string& folder);

// The settings of a program not built with the toolkit's compiler flags
// (the Python interpreter) that loads the toolkit's shared library: under
// the sanitizers their runtime, which must come first, and the C++ runtime
// preloaded, and leaks (the interpreter's own) not looked for; else none.
std::vector<std::string> foreign_program_settings();

// Writes `folder`/python3, the interpreter found on the PATH with those
// settings, for commands that name it as a door author does. The folder
// must exist.
void write_interpreter(const std::string& folder);

struct ShellRun {
  int code = -1;       // the exit code; -1 when it did not end by exit() in time
  std::string output;  // what it wrote on standard output and error
};

// `command` run by bash in `directory` with `environment`.
ShellRun run_in_shell(const std::string& command, const std::string& directory,
                      const std::vector<std::string>& environment);

struct TemplateBuild {
  morvane::testing::TempDir scratch;
  int code = -1;       // the script's exit code: 0 built, 77 skipped
  std::string output;  // what it wrote on standard output and error

  // Runs the script in `mode` ("cmake", "pkg-config", or "prefix": only
  // the installed prefix and the template's copy) for the template
  // examples/`name`, whose door program has the same name.
  explicit TemplateBuild(const std::string& mode, const std::string& name = "hello-door");
  std::string name;
  std::string prefix() const { return scratch.file("prefix"); }
  std::string template_copy() const { return scratch.file(name); }
  std::string door() const { return scratch.file("door/" + name); }
};

}  // namespace morvane::testing_support
