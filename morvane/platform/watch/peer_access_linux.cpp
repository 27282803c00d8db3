// The watch connection's peer checked by its credentials; see the header.
#include "morvane/platform/watch/peer_access_linux.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#ifndef SO_PEERGROUPS
#define SO_PEERGROUPS 59
#endif

namespace morvane::platform {

namespace {

bool in_group(int fd, const ucred& peer, gid_t group) {
  if (peer.gid == group) return true;
  std::vector<gid_t> groups(64);
  for (int tries = 0; tries < 4; ++tries) {
    socklen_t size = static_cast<socklen_t>(groups.size() * sizeof(gid_t));
    if (getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &size) == 0) {
      for (std::size_t n = 0; n < size / sizeof(gid_t); ++n)
        if (groups[n] == group) return true;
      return false;
    }
    if (errno != ERANGE) return false;  // not known: not a member
    groups.resize(size / sizeof(gid_t) + 1);
  }
  return false;
}

}  // namespace

PeerAccess peer_access(int fd, std::optional<gid_t> watch_group) {
  PeerAccess access;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
    access.refusal = "the node cannot tell who you are";
    return access;
  }
  if (peer.uid == geteuid() || peer.uid == 0) {
    access.may_watch = access.may_shell = true;
    return access;
  }
  if (watch_group && in_group(fd, peer, *watch_group)) {
    access.may_watch = true;
    return access;
  }
  access.refusal = "only the node's own user, root and the watch group may watch this node";
  return access;
}

}  // namespace morvane::platform
