// Who may watch a node: the peer at the other end of a watch connection.
//
// The kernel's record of the connecting process (SO_PEERCRED, and
// SO_PEERGROUPS for its supplementary groups) decides, never anything the
// peer says: the door's own user and root may watch and have the sysop's
// shell; members of the watch group (MORVANE_WATCH_GROUP), when one is set,
// may watch and type but get no shell, which would run as the door's
// account. Everyone else is refused.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace morvane::platform {

struct PeerAccess {
  bool may_watch = false;
  bool may_shell = false;
  std::string refusal;  // why not, for the watcher, when it may not watch
};

// The access of the peer of the connected Unix-domain socket fd.
PeerAccess peer_access(int fd, std::optional<gid_t> watch_group);

}  // namespace morvane::platform
