// Connecting to a node's watch socket and exchanging frames; see the header.
#include "watch/client_linux.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "morvane/platform/watch/watch_socket_linux.h"
#include "morvane/platform/write_all_linux.h"

namespace morvane::watch {

namespace {

std::string account_text(uid_t account) {
  return account == 0 ? "root" : "uid " + std::to_string(account);
}

bool trusted(uid_t account, uid_t doors) {
  return account == doors || account == 0;
}

// Who the watch folder says runs the doors, in words, for a refusal.
std::string doors_text(uid_t doors) {
  return "the watch folder's owner (" + account_text(doors) + ") or root";
}

}  // namespace

std::optional<uid_t> doors_account(const std::string& folder, std::string& problem) {
  struct stat there {};
  if (stat(folder.c_str(), &there) != 0 || !S_ISDIR(there.st_mode)) {
    problem = "MORVANE_WATCH_DIR=" + folder + ": no such folder";
    return std::nullopt;
  }
  if ((there.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (there.st_mode & S_ISVTX) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(there.st_mode & 07777));
    problem = "MORVANE_WATCH_DIR=" + folder + ": others may write there (mode " + mode +
              ", not sticky), so a node's socket there could be anyone's; make it 0755, or 1777";
    return std::nullopt;
  }
  return there.st_uid;
}

platform::UniqueDescriptor connect_to_node(const std::string& path, int node, uid_t doors,
                                           std::string& problem) {
  const std::string name = "node " + std::to_string(node);
  struct stat there {};
  if (lstat(path.c_str(), &there) == 0) {
    if (!S_ISSOCK(there.st_mode)) {
      problem = name + ": " + path + " is not a socket, so no node's; not watched";
      return {};
    }
    if (!trusted(there.st_uid, doors)) {
      problem = name + ": " + path + " belongs to " + account_text(there.st_uid) + ", not to " +
                doors_text(doors) + ", so no node's; not watched";
      return {};
    }
  }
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
  if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    // Who answers, by the kernel's record of the process that listens.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof peer) {
      problem = name + ": cannot tell who answers on " + path + "; not watched";
      return {};
    }
    if (!trusted(peer.uid, doors)) {
      problem = name + ": " + path + " is answered by " + account_text(peer.uid) + ", not by " +
                doors_text(doors) + ", so by no node; not watched";
      return {};
    }
    return connection;
  }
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

// main() ignores SIGPIPE, so writing to a node that has hung up does not end the program.
bool send_frame(int fd, platform::watch::Message type, std::string_view payload) {
  return platform::write_all(fd, platform::watch::frame(type, payload));
}

bool next_frame(int fd, platform::watch::FrameReader& reader, platform::watch::Frame& frame,
                int timeout_ms) {
  // The reader is asked before the socket: one read may bring several frames, and poll() would not
  // report those already taken in. Use the same reader for the whole connection.
  while (!reader.next(frame)) {
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Zero bytes means the node hung up; poll() reports that too, though only POLLIN is asked for.
    if (got <= 0) return false;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  return true;
}

}  // namespace morvane::watch
