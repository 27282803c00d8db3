// Making, replacing and removing the node's watch socket; see the header.
#include "morvane/platform/watch/watch_socket_linux.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "morvane/platform/process/signal_removals_linux.h"

namespace morvane::platform {

bool fill_address(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

namespace {

// Whether a run listens on the socket at `path`: a connection is accepted
// into its queue at once, or refused at once when nobody listens.
bool answers(const sockaddr_un& address) {
  const UniqueDescriptor probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!probe.valid()) return true;  // cannot tell: leave it be
  const int result =
      connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = errno;
  // A full queue (EAGAIN) is a live run too.
  return result == 0 || error != ECONNREFUSED;
}

std::string reason(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

}  // namespace

std::string watch_socket_path(const std::string& folder, int node) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "node" + std::to_string(node) + ".sock";
}

std::optional<WatchSocket> open_watch_socket(const std::string& folder, int node,
                                             std::optional<gid_t> group, std::string& problem) {
  WatchSocket made;
  made.path = watch_socket_path(folder, node);
  sockaddr_un address{};
  if (!fill_address(made.path, address)) {
    problem = made.path + ": the path is too long for a socket";
    return std::nullopt;
  }
  struct stat there {};
  if (lstat(made.path.c_str(), &there) == 0) {
    if (!S_ISSOCK(there.st_mode)) {
      problem = made.path + ": there is something there that is not a socket; it is left alone";
      return std::nullopt;
    }
    if (answers(address)) {
      problem = made.path + ": another run of node " + std::to_string(node) + " answers there";
      return std::nullopt;
    }
    if (unlink(made.path.c_str()) != 0 && errno != ENOENT) {
      problem = reason(made.path + ": the stale socket cannot be removed", errno);
      return std::nullopt;
    }
  } else if (errno != ENOENT) {
    problem = reason(made.path, errno);
    return std::nullopt;
  }

  made.fd.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!made.fd.valid()) {
    problem = reason("a watch socket cannot be made", errno);
    return std::nullopt;
  }
  {
    // From the bind until the socket's removal is armed an end signal would
    // end the run and leave the socket: the end signals wait meanwhile.
    const EndSignalsHeld held;
    // Single-threaded: the mask holds for exactly this bind.
    const mode_t mask = umask(0177);
    const int bound =
        bind(made.fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bind_error = errno;
    umask(mask);
    if (bound != 0 || listen(made.fd.get(), 8) != 0) {
      problem = reason(made.path, bound != 0 ? bind_error : errno);
      if (bound == 0) (void)unlink(made.path.c_str());  // the problem above is the one to tell
      return std::nullopt;
    }
    struct stat mine {};
    if (lstat(made.path.c_str(), &mine) == 0) {
      made.device = mine.st_dev;
      made.inode = mine.st_ino;
    }
    made.removal_slot = arm_removal(made.path, made.device, made.inode);
  }
  if (group) {
    if (chown(made.path.c_str(), static_cast<uid_t>(-1), *group) != 0 ||
        chmod(made.path.c_str(), 0660) != 0)
      problem = reason(made.path +
                           ": the watch group cannot be given the socket; only the "
                           "node's own user and root can watch",
                       errno);
  }
  return made;
}

void close_watch_socket(WatchSocket& socket) {
  if (!socket.fd.valid()) return;
  // An end signal between the disarming and the unlink would leave the socket.
  const EndSignalsHeld held;
  socket.fd.reset();
  disarm_removal(socket.removal_slot);
  socket.removal_slot = -1;
  unlink_if_same(socket.path.c_str(), socket.device, socket.inode);
}

bool send_queued(int socket, std::string& outgoing, bool& gone) {
  while (!outgoing.empty()) {
    const ssize_t sent =
        send(socket, outgoing.data(), outgoing.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      outgoing.erase(0, static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return false;
    } else {
      gone = true;
      return false;
    }
  }
  return true;
}

}  // namespace morvane::platform
