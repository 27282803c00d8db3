// The door template's build in end-to-end tests; see the header.
#include "morvane/tests/support/template_build.h"

#include "morvane/tests/support/child_process.h"
#include "morvane/tests/support/door_run.h"

namespace testing_support {

std::vector<std::string> door_author_environment(const std::vector<std::string>& settings) {
  std::vector<std::string> all = {std::string("CXX=") + MORVANE_CXX,
                                  std::string("CXXFLAGS=") + MORVANE_KIT_FLAGS,
                                  std::string("LDFLAGS=") + MORVANE_KIT_FLAGS};
  all.insert(all.end(), settings.begin(), settings.end());
  return door_environment(all);
}

ShellRun run_in_shell(const std::string& command, const std::string& directory,
                      const std::vector<std::string>& environment) {
  ShellRun run;
  Pipe out;
  ChildSetup setup;
  setup.arguments = {"/bin/bash", "-c", command};
  setup.environment = environment;
  setup.directory = directory;
  setup.descriptors = {{1, out.write_end.get()}, {2, out.write_end.get()}};
  ChildProcess shell(setup);
  if (!shell.started()) return run;
  out.write_end.reset();
  shell.collect(out.read_end.get());
  const std::optional<ExitStatus> status = shell.wait(kTemplateBuildTimeoutMs);
  run.output = shell.collected(out.read_end.get());
  if (status && status->exited) run.code = status->code;
  return run;
}

TemplateBuild::TemplateBuild(const std::string& mode) {
  const ShellRun run =
      run_in_shell("exec bash '" + std::string(MORVANE_SOURCE_DIR) + "/tests/template_build.sh' " +
                       mode + " '" + MORVANE_BUILD_DIR + "' '" + scratch.path().string() + "'",
                   "", door_author_environment({}));
  code = run.code;
  output = run.output;
}

}  // namespace testing_support
