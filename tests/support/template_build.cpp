// The door template's build in end-to-end tests; see the header.
#include "tests/support/template_build.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/door_run.h"

namespace morvane::testing_support {

// The caller's settings go in first; a fallback is added only when no entry already sets the same
// variable.
std::vector<std::string> door_author_environment(const std::vector<std::string>& settings) {
  std::vector<std::string> all = settings;
  for (const std::string& fallback :
       {std::string("CXX=") + MORVANE_CXX, std::string("CC=") + MORVANE_CC,
        std::string("CXXFLAGS=") + MORVANE_KIT_FLAGS, std::string("CFLAGS=") + MORVANE_KIT_FLAGS,
        std::string("LDFLAGS=") + MORVANE_KIT_FLAGS}) {
    // Keeps the equals sign in the name: "CXX=" must not match a given "CXXFLAGS=-O2", which would
    // drop the compiler's own fallback.
    const std::string name = fallback.substr(0, fallback.find('=') + 1);
    const bool given = std::any_of(all.begin(), all.end(),
                                   [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    if (!given) all.push_back(fallback);
  }
  return door_environment(all);
}

namespace {

// `folder`/`name`, a script that runs `command` with the arguments it is given.
void write_command(const std::string& folder, const std::string& name, const std::string& command) {
  const std::string path = folder + "/" + name;
  // The command goes into the script unquoted, so callers quote the paths in it. exec makes the
  // command's exit code the script's own, and "$@" keeps arguments with spaces whole. The
  // temporary stream closes at the end of this statement, before the permissions change.
  std::ofstream(path) << "#!/bin/sh\nexec " << command << " \"$@\"\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

void write_compiler(const std::string& folder) {
  // Only the compiler's path is quoted; the flags stay bare so that the shell splits them into
  // separate arguments.
  write_command(folder, "c++", std::string("'") + MORVANE_CXX + "' " + MORVANE_KIT_FLAGS);
  write_command(folder, "cc", std::string("'") + MORVANE_CC + "' " + MORVANE_KIT_FLAGS);
}

std::vector<std::string> foreign_program_settings() {
  const std::string runtime = MORVANE_SANITIZER_RUNTIME;
  if (runtime.empty()) return {};
  return {"LD_PRELOAD=" + runtime, "ASAN_OPTIONS=detect_leaks=0"};
}

void write_interpreter(const std::string& folder) {
  // The interpreter of the PATH, in any folder but this one.
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  // Stands when no folder of the PATH holds an executable python3.
  std::string found = "/usr/bin/python3";
  for (std::string each; std::getline(folders, each, ':');) {
    const std::string candidate = each + "/python3";
    // The folder itself is passed over, as it may already be first on the PATH: a python3 script
    // there that named itself would exec itself without end.
    if (each != folder && access(candidate.c_str(), X_OK) == 0) {
      found = candidate;
      break;
    }
  }
  // env gives the settings to the interpreter alone, not to the shell that runs the script; with
  // no settings it just starts the interpreter.
  std::string command = "env";
  for (const std::string& setting : foreign_program_settings()) command += " '" + setting + "'";
  write_command(folder, "python3", command + " '" + found + "'");
}

ShellRun run_in_shell(const std::string& command, const std::string& directory,
                      const std::vector<std::string>& environment) {
  ShellRun run;
  Pipe out;
  ChildSetup setup;
  setup.arguments = {"/bin/bash", "-c", command};
  setup.environment = environment;
  setup.directory = directory;
  // Both streams share one pipe, so errors stand among the normal output in the order they were
  // written.
  setup.descriptors = {{1, out.write_end.get()}, {2, out.write_end.get()}};
  ChildProcess shell(setup);
  if (!shell.started()) return run;
  // The parent's own write end must go, or the pipe would never reach its end after the shell
  // closes its copies.
  out.write_end.reset();
  shell.collect(out.read_end.get());
  const std::optional<ExitStatus> status = shell.wait(kTemplateBuildTimeoutMs);
  run.output = shell.collected(out.read_end.get());
  // A timeout or a death by signal leaves the code at -1.
  if (status && status->exited) run.code = status->code;
  return run;
}

TemplateBuild::TemplateBuild(const std::string& mode, const std::string& template_name)
    : name(template_name) {
  // The mode and the template's name stand unquoted in the command, so each must be a single plain
  // shell word.
  const ShellRun run = run_in_shell(
      "exec bash '" + std::string(MORVANE_SOURCE_DIR) + "/tests/template_build.sh' " + mode + " '" +
          MORVANE_BUILD_DIR + "' '" + scratch.path().string() + "' " + name,
      "", door_author_environment({}));
  code = run.code;
  output = run.output;
}

}  // namespace morvane::testing_support
