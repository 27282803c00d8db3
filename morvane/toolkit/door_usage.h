// --help and --version of every door program: for a person at a shell; a
// board always passes the name of the configuration file instead.
#pragma once

#include <optional>

namespace morvane::toolkit {

// When the first argument is --help or --version, prints the usage or the
// version of `program` on standard output and gives the exit code (0, or 1
// when standard output took nothing); otherwise nullopt, and the door runs.
std::optional<int> answer_help_or_version(int argc, char** argv, const char* program);

}  // namespace morvane::toolkit
