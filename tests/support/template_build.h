// The door template built as a door author builds it, for end-to-end tests:
// tests/template_build.sh run in a scratch folder of the test's own; and
// commands run as a door author types them.
#pragma once

#include <string>
#include <vector>

#include "morvane/testing/fake_machine.h"

namespace morvane::testing_support {

// Building the template takes some seconds, more under the sanitizers.
inline constexpr int kTemplateBuildTimeoutMs = 100000;

// The settings a door author's commands get: `settings`, and this build's
// compiler and the flags the toolkit was built with (CXX, CXXFLAGS, LDFLAGS)
// where `settings` name none of their own.
std::vector<std::string> door_author_environment(const std::vector<std::string>& settings);

// Writes `folder`/c++, this build's compiler with the flags the toolkit was
// built with, for commands that name the compiler as a door author does
// ("c++ ..."): put `folder` first on their PATH. The folder must exist.
void write_compiler(const std::string& folder);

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
  // the installed prefix and the template's copy).
  explicit TemplateBuild(const std::string& mode);
  std::string prefix() const { return scratch.file("prefix"); }
  std::string template_copy() const { return scratch.file("hello-door"); }
  std::string door() const { return scratch.file("door/hello-door"); }
};

}  // namespace morvane::testing_support
