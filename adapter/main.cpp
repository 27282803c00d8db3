// morvane-dropfile: the board adapter. Reads the DOOR32.SYS or DOOR.SYS a
// board writes for a door, writes into the node's folder everything a
// Morvane door reads at start-up, and prints the settings the door needs for
// the caller as shell lines, so that a board's door command can be
//
//   settings=$(morvane-dropfile DROPFILE NODEDIR) && eval "$settings" &&
//     cd DOORDIR && kravmsgs NODEDIR/MORVANE.CFG
//
// (The settings are taken apart from eval: eval of a failed command's output
// succeeds, and the door would run on the files of the caller before.)
//
// Exit codes: 0 done; 2 a bad command line, folder or drop file, or one
// whose transport contradicts what the board hands over (the message names
// the file and the line, and the recipe that fits; nothing is written); 1 a
// file of the folder could not be written or put in place.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/board_drop_file.h"
#include "adapter/door_settings.h"
#include "adapter/kept_configuration_linux.h"
#include "adapter/node_files.h"
#include "adapter/node_folder_linux.h"
#include "adapter/transport_check.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/files/files.h"
#include "morvane/platform/version.h"

namespace {

constexpr int kDone = 0;
constexpr int kNotWritten = 1;
constexpr int kBadInput = 2;

constexpr const char* kUsage =
    "Usage: morvane-dropfile [OPTION]... DROPFILE NODEDIR [CONFIG]\n"
    "Reads the DOOR32.SYS or DOOR.SYS a board writes (DROPFILE, any letter case)\n"
    "and writes into the folder NODEDIR what a Morvane door reads: PCBOARD.SYS,\n"
    "PCBOARD.DAT, USERS and the configuration file CONFIG (default MORVANE.CFG).\n"
    "Prints the door's settings for the caller as export lines for eval.\n"
    "  --stdio         the caller is on the door's standard input and output,\n"
    "                  whatever the drop file says (a local caller too)\n"
    "  --socket        the board hands the door the caller's socket, as DOOR32.SYS\n"
    "                  comm type 2 names it (refused for any other drop file)\n"
    "  --telnet=0|1    telnet handling on the caller's line (default: on for a\n"
    "                  socket, off otherwise)\n"
    "  --board=NAME    the board's name the door shows (default: the board software\n"
    "                  named in DOOR32.SYS, else \"the board\")\n"
    "  --help, --version\n"
    "Settings: MORVANE_COM1, MORVANE_COM2, ... the device of a DOOR.SYS COMn: port\n"
    "(default /dev/ttyS0, /dev/ttyS1, ...).\n"
    "Exit codes: 0 done, 1 a file could not be written, 2 bad input (nothing written).\n";

struct Arguments {
  morvane::adapter::LineOptions line;
  bool socket_recipe = false;  // --socket
  std::optional<std::string> board_name;
  std::vector<std::string> words;  // DROPFILE NODEDIR [CONFIG]
};

int refuse(const std::string& message) {
  std::fprintf(stderr, "morvane-dropfile: %s\n", message.c_str());
  return kBadInput;
}

// The DROPFILE through the door's own file layer, so that its name is found
// in any letter case; at most one byte more than a drop file may have, which
// the reader refuses. A message for the sysop when it cannot be read.
std::optional<std::string> read_drop_file(const std::string& name, std::string& problem) {
  std::unique_ptr<morvane::platform::FileSystem> files =
      morvane::platform::make_linux_file_system();
  try {
    std::int64_t length = files->open(name, {morvane::platform::FileMode::Input})->length();
    if (length == 0) return std::string();
    const std::int64_t taken = std::min<std::int64_t>(
        length, static_cast<std::int64_t>(morvane::adapter::kLargestDropFile) + 1);
    return files
        ->open(name, {morvane::platform::FileMode::Random, morvane::platform::FileAccess::Read,
                      morvane::platform::FileSharing::Compatibility, static_cast<int>(taken)})
        ->get_record(1);
  } catch (const morvane::platform::Failure& failure) {
    problem = failure.detail().empty() ? name + ": cannot be read" : failure.detail();
    return std::nullopt;
  }
}

// What the adapter finds of the board's hand-over, for the lines that tell
// where the drop file and the caller's transport disagree.
morvane::adapter::HandOver hand_over() {
  using Descriptor = morvane::adapter::HandOver::Descriptor;
  morvane::adapter::HandOver found;
  found.descriptor = [](int number) {
    struct stat status {};
    if (fstat(number, &status) != 0) return Descriptor::kClosed;
    if (S_ISSOCK(status.st_mode)) return Descriptor::kSocket;
    if (S_ISFIFO(status.st_mode)) return Descriptor::kPipe;
    return isatty(number) ? Descriptor::kTerminal : Descriptor::kOther;
  };
  found.is_device = [](const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
  };
  return found;
}

morvane::adapter::Moment now() {
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (options_end || word.empty() || word[0] != '-' || word == "-") {
      arguments.words.push_back(word);
    } else if (word == "--") {
      options_end = true;
    } else if (word == "--help") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? kDone : kNotWritten;
    } else if (word == "--version") {
      std::printf("morvane-dropfile (Morvane) %s\n", morvane::platform::kMorvaneVersion);
      return std::fflush(stdout) == 0 ? kDone : kNotWritten;
    } else if (word == "--stdio") {
      arguments.line.stdio = true;
    } else if (word == "--socket") {
      arguments.socket_recipe = true;
    } else if (word == "--telnet=0" || word == "--telnet=1") {
      arguments.line.telnet = word.back() == '1';
    } else if (word.rfind("--board=", 0) == 0) {
      arguments.board_name = word.substr(8);
    } else {
      return refuse("unknown option " + word + " (see --help)");
    }
  }
  if (arguments.socket_recipe && arguments.line.stdio)
    return refuse("--socket and --stdio: the caller is on one or the other (see --help)");
  if (arguments.words.size() < 2 || arguments.words.size() > 3)
    return refuse("usage: morvane-dropfile [OPTION]... DROPFILE NODEDIR [CONFIG] (see --help)");
  const std::string& drop_name = arguments.words[0];
  const std::string config_name = arguments.words.size() == 3 ? arguments.words[2] : "MORVANE.CFG";

  char resolved[PATH_MAX];
  if (realpath(arguments.words[1].c_str(), resolved) == nullptr)
    return refuse(arguments.words[1] + ": " + std::strerror(errno));
  const std::string folder = resolved;
  struct stat status {};
  if (stat(resolved, &status) != 0 || !S_ISDIR(status.st_mode))
    return refuse(arguments.words[1] + ": not a folder");
  if (std::optional<std::string> why = morvane::adapter::unusable_folder(folder))
    return refuse(folder + ": " + *why);
  if (config_name.empty() || config_name.find('/') != std::string::npos ||
      morvane::adapter::has_control_character(config_name))
    return refuse("CONFIG " + config_name + ": must be a file name in NODEDIR");
  for (const char* board_file : {"PCBOARD.SYS", "PCBOARD.DAT", "USERS"})
    if (strcasecmp(config_name.c_str(), board_file) == 0)
      return refuse("CONFIG " + config_name + ": that is a board file of NODEDIR");
  if (arguments.board_name && morvane::adapter::has_control_character(*arguments.board_name))
    return refuse("--board: the name holds a control character");

  std::string problem;
  std::optional<std::string> bytes = read_drop_file(drop_name, problem);
  if (!bytes) return refuse(problem);

  morvane::adapter::NodeRequest request;
  try {
    request.caller = morvane::adapter::read_board_drop_file(*bytes);
    morvane::adapter::refuse_contradicting_transport(request.caller, arguments.line,
                                                     arguments.socket_recipe, hand_over());
    request.connection = morvane::adapter::choose_connection(
        request.caller, arguments.line,
        [](const std::string& name) -> std::optional<std::string> {
          const char* value = std::getenv(name.c_str());
          if (value == nullptr) return std::nullopt;
          return std::string(value);
        },
        hand_over());
  } catch (const morvane::adapter::DropFileError& error) {
    std::string where = error.line() > 0 ? " line " + std::to_string(error.line()) : "";
    return refuse(drop_name + where + ": " + error.what());
  }

  for (const std::string& line : request.connection.disagreements)
    std::fprintf(stderr, "morvane-dropfile: %s: %s\n", drop_name.c_str(), line.c_str());

  request.folder = folder;
  request.board_name = arguments.board_name.value_or(
      request.caller.board_software.empty() ? "the board" : request.caller.board_software);
  request.now = now();
  try {
    morvane::adapter::KeptLines kept = morvane::adapter::door_lines_of(folder + "/" + config_name);
    if (!kept.warning.empty()) std::fprintf(stderr, "morvane-dropfile: %s\n", kept.warning.c_str());
    request.door_lines = std::move(kept.lines);
    morvane::adapter::write_node_folder(folder, morvane::adapter::node_files(request), config_name);
  } catch (const morvane::adapter::UnusableConfiguration& error) {
    return refuse(error.what());
  } catch (const morvane::adapter::FolderError& error) {
    std::fprintf(stderr, "morvane-dropfile: %s\n", error.what());
    return kNotWritten;
  }
  std::fputs(morvane::adapter::export_lines(request.connection).c_str(), stdout);
  return std::fflush(stdout) == 0 ? kDone : kNotWritten;
}
