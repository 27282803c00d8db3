// The usage and version of a door program; see the header.
#include "morvane/toolkit/door_usage.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "morvane/platform/version.h"

namespace morvane::toolkit {

namespace {

// After the lines of the program and of the door itself.
constexpr const char* kUsage =
    "run in the door's folder.\n"
    "CONFIGFILE's first four lines: the path of the node's PCBOARD.SYS, the\n"
    "board's name, and the first and last name used for user record 1; further\n"
    "lines and the WORDs are the door program's own.\n"
    "The caller's line, by the settings (environment variables):\n"
    "  MORVANE_SOCKET=N      the caller is on the connected socket descriptor N\n"
    "  MORVANE_STDIO=1       the caller is on standard input and output\n"
    "  MORVANE_COM1, MORVANE_COM2\n"
    "                        else the devices of COM1 and COM2, as PCBOARD.SYS\n"
    "                        names the port (default /dev/ttyS0, /dev/ttyS1)\n"
    "  MORVANE_TELNET=1|0    telnet handling (default: on for a socket only)\n"
    "  MORVANE_UTF8=1        the caller's terminal speaks UTF-8\n"
    "  MORVANE_MONOCHROME=1  the local screen is a monochrome adapter\n"
    "A caller that PCBOARD.SYS calls local needs none of them. The sysop's side:\n"
    "  MORVANE_HEADLESS=1    take no terminal, even when standard input and output\n"
    "                        are terminals\n"
    "  MORVANE_WATCH_DIR     a folder for the node's watch socket, node<N>.sock, for\n"
    "                        morvane-watch\n"
    "  MORVANE_WATCH_GROUP   a group whose members may watch the node too, and type\n"
    "                        its sysop keys, but get no shell\n"
    "  MORVANE_SYSOP_SHELL=1 the sysop's shell on F5 is on (off by default)\n"
    "Exit codes: 16 a start-up check refused the run, 0 otherwise (failures are\n"
    "logged in MORVANE.ERR).\n";

}  // namespace

// Looks at argv[1] alone, so either word further along the command line is left for the door. An
// engaged result means the answer has been printed and the value is the exit code; nullopt means
// nothing was printed.
std::optional<int> answer_help_or_version(int argc, char** argv, const DoorUsage& usage) {
  // Must come before the comparisons: with no first argument, argv[1] is null or absent, and
  // strcmp may not be given either.
  if (argc < 2) return std::nullopt;
  const std::string door = usage.name + " " + usage.version;
  // The whole word has to match, case included: "--HELP" or "--help=x" falls through to nullopt
  // like a configuration file's name.
  if (std::strcmp(argv[1], "--help") == 0) {
    std::printf("Usage: %s CONFIGFILE [WORD]...\n", usage.program.c_str());
    // The comma belongs to the about line: name "KravMsgs", version "1.0" and an empty about print
    // "KravMsgs 1.0" with nothing trailing.
    std::printf("%s%s%s\n", door.c_str(), usage.about.empty() ? "" : ", ", usage.about.c_str());
    // This sentence runs on into kUsage, which is why that text opens in lower case.
    std::printf("A door on the Morvane %s toolkit, for the caller of a PCBoard node,\n%s",
                platform::kMorvaneVersion, kUsage);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s (%s, Morvane %s)\n", usage.program.c_str(), usage.version.c_str(),
                usage.name.c_str(), platform::kMorvaneVersion);
  } else {
    return std::nullopt;
  }
  // Output to a file or pipe can sit in the buffer until here, so a full disk may first show as a
  // failed flush, which gives 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace morvane::toolkit
