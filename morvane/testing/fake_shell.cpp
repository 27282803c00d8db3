// The fake shell of the tests.
#include "morvane/testing/fake_shell.h"

#include "morvane/platform/failure.h"

namespace morvane::testing {

void FakeShell::run(const std::string& program) {
  if (fail_with != 0) throw platform::Failure(fail_with, "fake shell: " + program);
  programs.push_back(program);
  if (while_running) while_running();
}

}  // namespace morvane::testing
