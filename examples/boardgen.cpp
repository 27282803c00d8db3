// morvane-boardgen: writes a sample board's files field by field into a
// folder: the busy door's (examples/board in the source tree), or, with
// --demo, the example door's (examples/demo/board, whose bulletins are text
// files of their own).
//
//   morvane-boardgen [--demo] [--caller=KIND] [--config=NAME] FOLDER
//
// It writes the door's configuration file (KRAVMSGS.CFG, or DEMO.CFG; NAME
// for a door of one's own, HELLO.CFG), PCBOARD.SYS, PCBOARD.DAT and USERS,
// making FOLDER when it is not there. The configuration file
// names the PCBOARD.SYS beside it and PCBOARD.DAT the USERS file beside it, so the folder runs
// wherever it is: the door is started in it. USERS holds the sysop, the caller and one more user.
// The caller is on node 1; KIND says where:
//   local   at the board's own keyboard and screen (the default; connect
//           "Local", comm port 0)
//   com1    on COM1 through a modem at 2400 bps; com2 the same on COM2
//   socket  on a telnet connection the board hands over (MORVANE_SOCKET);
//   stdio   on the door's standard input and output (MORVANE_STDIO=1):
//           both as the board adapter writes them, COM1 at 38400
// Exit codes: 0 written, 1 a file could not be written, 2 a bad command line.
// "--help" and "--version" as the first argument print the usage or the
// version on standard output and write nothing else.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "morvane/platform/version.h"
#include "morvane/tools/board_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: morvane-boardgen [--demo] [--caller=KIND] [--config=NAME] FOLDER\n"
    "  KIND: local (the default), com1, com2, socket, stdio\n";

constexpr const char* kHelp =
    "Usage: morvane-boardgen [--demo] [--caller=KIND] [--config=NAME] FOLDER\n"
    "Writes a sample PCBoard node for trying a Morvane door: into FOLDER (made\n"
    "when missing), the door's configuration file, PCBOARD.SYS, PCBOARD.DAT and\n"
    "USERS, the caller John Smith on node 1. The door is then run in FOLDER with\n"
    "the configuration file's name.\n"
    "  --demo          the example door's board (DEMO.CFG)\n"
    "  --config=NAME   the configuration file's name (default KRAVMSGS.CFG)\n"
    "  --caller=KIND   where the caller is:\n"
    "      local       at the board's own keyboard and screen (the default)\n"
    "      com1, com2  on COM1 or COM2 through a modem at 2400 bps (MORVANE_COM1)\n"
    "      socket      on a telnet connection the board hands over (MORVANE_SOCKET)\n"
    "      stdio       on the door's standard input and output (MORVANE_STDIO=1)\n"
    "It reads no settings. Exit codes: 0 written, 1 a file could not be written,\n"
    "2 a bad command line.\n";

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) std::fprintf(stderr, "morvane-boardgen: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

// The sample caller moved to the line KIND names; false for an unknown KIND.
bool place_caller(morvane::tools::DropFile& drop, const std::string& kind) {
  if (kind == "local") return true;
  if (kind == "com1" || kind == "com2") {
    drop.connect = drop.port_speed = "2400";
    drop.comm_port = kind == "com1" ? "1" : "2";
    return true;
  }
  if (kind == "socket" || kind == "stdio") {
    drop.connect = drop.port_speed = "38400";
    drop.comm_port = "1";
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    if (std::strcmp(argv[1], "--help") == 0)
      std::fputs(kHelp, stdout);
    else
      std::printf("morvane-boardgen (Morvane) %s\n", morvane::platform::kMorvaneVersion);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  bool demo = false;
  std::string caller = "local";
  std::string configuration;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--demo") {
      demo = true;
    } else if (word.rfind("--caller=", 0) == 0) {
      caller = word.substr(9);
    } else if (word.rfind("--config=", 0) == 0 && word.size() > 9 &&
               word.find('/') == std::string::npos) {
      configuration = word.substr(9);
    } else if (folder.empty() && !word.empty() && word[0] != '-') {
      folder = word;
    } else {
      folder.clear();
      break;
    }
  }
  morvane::tools::DropFile drop = morvane::tools::sample_drop_file();
  if (folder.empty() || !place_caller(drop, caller)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The folder itself, when it is not there yet (its parent must be).
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "morvane-boardgen: cannot make %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::string board_data;
  try {
    board_data = morvane::tools::sample_board_data().encode();
  } catch (const std::invalid_argument& refused) {
    std::fprintf(stderr, "morvane-boardgen: %s\n", refused.what());
    return 1;
  }
  if (configuration.empty()) configuration = demo ? "DEMO.CFG" : "KRAVMSGS.CFG";
  const bool written =
      write_file(folder + "/" + configuration,
                 morvane::tools::configuration_file(morvane::tools::sample_configuration())) &&
      write_file(folder + "/PCBOARD.SYS", drop.encode()) &&
      write_file(folder + "/PCBOARD.DAT", board_data) &&
      write_file(folder + "/USERS", morvane::tools::users_file(morvane::tools::sample_users()));
  return written ? 0 : 1;
}
