// The door template's build in end-to-end tests; see the header.
#include "tests/support/template_build.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/child_process.h"
#include "tests/support/door_run.h"

namespace morvane::testing_support {

std::vector<std::string> door_author_environment(const std::vector<std::string>& settings) {
  std::vector<std::string> all = settings;
  for (const std::string& fallback :
       {std::string("CXX=") + MORVANE_CXX, std::string("CXXFLAGS=") + MORVANE_KIT_FLAGS,
        std::string("LDFLAGS=") + MORVANE_KIT_FLAGS}) {
    const std::string name = fallback.substr(0, fallback.find('=') + 1);
    const bool given = std::any_of(all.begin(), all.end(),
                                   [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    if (!given) all.push_back(fallback);
  }
  return door_environment(all);
}

void write_compiler(const std::string& folder) {
  const std::string path = folder + "/c++";
  std::ofstream(path) << "#!/bin/sh\nexec '" << MORVANE_CXX << "' " << MORVANE_KIT_FLAGS
                      << " \"$@\"\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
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

}  // namespace morvane::testing_support
