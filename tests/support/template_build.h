// The door template built as a door author builds it, for end-to-end tests:
// tests/template_build.sh run in a scratch folder of the test's own.
#pragma once

#include <string>

#include "morvane/testing/fake_machine.h"

namespace testing_support {

// Building the template takes some seconds, more under the sanitizers.
inline constexpr int kTemplateBuildTimeoutMs = 100000;

struct TemplateBuild {
  morvane::testing::TempDir scratch;
  int code = -1;       // the script's exit code: 0 built, 77 skipped
  std::string output;  // what it wrote on standard output and error

  // Runs the script in `mode` ("cmake", "pkg-config", or "prefix": only
  // the installed prefix and the template's copy) with this build's
  // compiler and the flags the toolkit was built with.
  explicit TemplateBuild(const std::string& mode);
  std::string prefix() const { return scratch.file("prefix"); }
  std::string template_copy() const { return scratch.file("hello-door"); }
  std::string door() const { return scratch.file("door/hello-door"); }
};

}  // namespace testing_support
