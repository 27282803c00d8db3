// The door template's build in end-to-end tests; see the header.
#include "morvane/tests/support/template_build.h"

#include "morvane/tests/support/child_process.h"
#include "morvane/tests/support/door_run.h"

namespace testing_support {

TemplateBuild::TemplateBuild(const std::string& mode) {
  Pipe out;
  ChildSetup setup;
  setup.arguments = {"/bin/bash", std::string(MORVANE_SOURCE_DIR) + "/tests/template_build.sh",
                     mode, MORVANE_BUILD_DIR, scratch.path().string()};
  setup.environment = door_environment({std::string("CXX=") + MORVANE_CXX,
                                        std::string("CXXFLAGS=") + MORVANE_KIT_FLAGS,
                                        std::string("LDFLAGS=") + MORVANE_KIT_FLAGS});
  setup.descriptors = {{1, out.write_end.get()}, {2, out.write_end.get()}};
  ChildProcess script(setup);
  if (!script.started()) return;
  out.write_end.reset();
  script.collect(out.read_end.get());
  const std::optional<ExitStatus> status = script.wait(kTemplateBuildTimeoutMs);
  output = script.collected(out.read_end.get());
  if (status && status->exited) code = status->code;
}

}  // namespace testing_support
