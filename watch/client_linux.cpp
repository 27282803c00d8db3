// Connecting to a node's watch socket and exchanging frames; see the header.
#include "watch/client_linux.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "morvane/platform/watch/watch_socket_linux.h"
#include "morvane/platform/write_all_linux.h"

namespace morvane::watch {

platform::UniqueDescriptor connect_to_node(const std::string& path, int node,
                                           std::string& problem) {
  const std::string name = "node " + std::to_string(node);
  sockaddr_un address;
  if (!platform::fill_address(path, address)) {
    problem = path + ": the path is too long for a socket";
    return {};
  }
  platform::UniqueDescriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!connection.valid()) {
    problem = std::string("no socket: ") + std::strerror(errno);
    return {};
  }
  if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    return connection;
  const int error = errno;
  switch (error) {
    case ENOENT: problem = name + " is not running (no " + path + ")"; break;
    case ECONNREFUSED: problem = name + " is not running (nothing answers on " + path + ")"; break;
    case EACCES:
    case EPERM:
      problem = name +
                ": permission denied: only the node's own user, root and the watch "
                "group may watch it";
      break;
    default: problem = name + ": " + path + ": " + std::strerror(error); break;
  }
  return {};
}

bool send_frame(int fd, platform::watch::Message type, std::string_view payload) {
  return platform::write_all(fd, platform::watch::frame(type, payload));
}

bool next_frame(int fd, platform::watch::FrameReader& reader, platform::watch::Frame& frame,
                int timeout_ms) {
  while (!reader.next(frame)) {
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  return true;
}

}  // namespace morvane::watch
