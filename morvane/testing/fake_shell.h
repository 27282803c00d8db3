// The fake shell: records what the sysop ran.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "morvane/platform/process/shell.h"

namespace morvane::testing {

// Records what was run; `while_running` plays the sysop at the shell.
class FakeShell : public platform::Shell {
 public:
  bool may_run() override { return allowed; }
  void run(const std::string& program) override;

  bool allowed = true;
  std::vector<std::string> programs;
  std::function<void()> while_running;
  int fail_with = 0;  // a failure number to raise instead of running
};

}  // namespace morvane::testing
