// The node's watch socket: a Unix-domain stream socket in the watch folder.
//
// open_watch_socket() listens on <folder>/node<N>.sock, created mode 0600 (no
// moment at which others could reach it); with a watch group it then gets
// that group and mode 0660, so that the group's members can connect (the
// door checks each peer all the same, peer_access_linux.h). A socket already
// at the path is a run that was killed, or a live run on the same node: it is
// replaced only when nothing answers on it. A path that is anything but a
// socket is never touched. The socket is armed for removal by the signal
// handlers (signal_removals_linux.h), with the end signals held from its
// bind until it is armed; close_watch_socket() removes it when it is still
// the one made here, with them held from the disarming to the unlink.
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <optional>
#include <string>

#include "morvane/platform/descriptor_linux.h"

namespace morvane::platform {

struct WatchSocket {
  UniqueDescriptor fd;  // listening, non-blocking, close-on-exec
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  int removal_slot = -1;
};

// The socket, or nothing with `problem` saying why (for standard error).
std::optional<WatchSocket> open_watch_socket(const std::string& folder, int node,
                                             std::optional<gid_t> group, std::string& problem);
// Closes it and removes its file when that is still this socket.
void close_watch_socket(WatchSocket& socket);

// The path of node N's socket in the folder.
std::string watch_socket_path(const std::string& folder, int node);

// The socket address of `path`; false when the path is too long for one.
bool fill_address(const std::string& path, sockaddr_un& address);

// Sends what `outgoing` holds as far as the socket takes it now, without
// waiting, and erases what went. True when all went; false when the socket
// is full (the rest waits) or the watcher is gone (`gone` set).
bool send_queued(int socket, std::string& outgoing, bool& gone);

}  // namespace morvane::platform
