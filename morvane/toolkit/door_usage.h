// --help and --version of every door program: for a person at a shell; a
// board always passes the name of the configuration file instead.
#pragma once

#include <optional>
#include <string>

#include "morvane/platform/bytes.h"

namespace morvane::toolkit {

// What --help and --version tell of a door program.
struct DoorUsage {
  std::string program;  // its name at the shell, "kravmsgs"
  Bytes name;           // the door's own, "KravMsgs"
  Bytes version;        // "1.0"
  Bytes about;          // what it is, one line
};

// When the first argument is --help or --version, prints the usage or the
// version on standard output and gives the exit code (0, or 1 when standard
// output took nothing); otherwise nullopt, and the door runs. The usage is
// the program's line, the door's name, version and line of its own, and
// the settings every door reads; the version the program's name, the
// door's version, its name and the release of Morvane ("kravmsgs 1.0
// (KravMsgs, Morvane 3.6)").
std::optional<int> answer_help_or_version(int argc, char** argv, const DoorUsage& usage);

}  // namespace morvane::toolkit
