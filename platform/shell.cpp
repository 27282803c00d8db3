// The fake shell of the tests.
#include "platform/shell.h"

#include "platform/failure.h"

namespace platform {

void FakeShell::run(const std::string& program) {
  if (fail_with != 0) throw Failure(fail_with, "fake shell: " + program);
  programs.push_back(program);
  if (while_running) while_running();
}

}  // namespace platform
