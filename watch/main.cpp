// morvane-watch: a node's sysop console from any terminal.
//
//   morvane-watch        lists the running nodes: caller, door, time left
//   morvane-watch N      attaches to node N (Ctrl-] detaches)
//   morvane-watch --help | --version
//
// The nodes are the sockets of the folder MORVANE_WATCH_DIR names, as the
// doors made them; the folder's owner is the account that runs the doors,
// and only its sockets, or root's, are trusted (client_linux.h). Exit
// codes: 0 done (listed, detached, or the run ended); 1 the node could not
// be watched (not running, refused, no answer, not trusted); 2 a bad
// command line or setting (a folder others may write to), or no terminal to
// attach on.
#include <signal.h>
#include <sys/types.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "morvane/platform/version.h"
#include "morvane/platform/watch/watch_socket_linux.h"
#include "watch/attach_linux.h"
#include "watch/client_linux.h"
#include "watch/node_list_linux.h"

namespace {

constexpr const char* kUsage =
    "Usage: morvane-watch [NODE]\n"
    "A node's sysop console from any terminal of the door's user, root or the\n"
    "watch group. Without NODE, lists the running nodes with caller, door and\n"
    "time left. With NODE, shows that node's local screen, status rows\n"
    "included, and sends the keys typed here to it, as its own keyboard's;\n"
    "Ctrl-] detaches and leaves the door running.\n"
    "\n"
    "MORVANE_WATCH_DIR names the folder of the nodes' sockets (node<N>.sock); its\n"
    "owner runs the doors, and only that account's sockets, or root's, are watched.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("morvane-watch (Morvane) %s\n", morvane::platform::kMorvaneVersion);
    return 0;
  }
  if (argc > 2) {
    std::fprintf(stderr, "morvane-watch: one node number at most\n%s", kUsage);
    return 2;
  }
  int node = -1;
  if (argc == 2) {
    const char* text = argv[1];
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, node);
    if (error != std::errc() || stop != end || node < 0 || node > 255) {
      std::fprintf(stderr, "morvane-watch: %s: not a node number (0 to 255)\n", text);
      return 2;
    }
  }
  const char* folder = std::getenv("MORVANE_WATCH_DIR");
  if (folder == nullptr || *folder == '\0') {
    std::fprintf(stderr,
                 "morvane-watch: MORVANE_WATCH_DIR is not set: it names the folder of "
                 "the nodes' sockets\n");
    return 2;
  }
  std::string problem;
  const std::optional<uid_t> doors = morvane::watch::doors_account(folder, problem);
  if (!doors) {
    std::fprintf(stderr, "morvane-watch: %s\n", problem.c_str());
    return 2;
  }
  if (node < 0) {
    std::fputs(morvane::watch::node_list(folder, *doors).c_str(), stdout);
    return 0;
  }
  return morvane::watch::attach(morvane::platform::watch_socket_path(folder, node), node, *doors);
}
